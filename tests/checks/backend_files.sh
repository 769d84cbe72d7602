#!/usr/bin/env bash
# Each header of the DOS interface, platform/dos/NAME.h, is answered by a file of the same name
# in each back-end: every function the header declares is defined in host/NAME.cpp and in
# real/NAME.cpp (or real/NAME.S), so that whoever opens a header knows where each back-end
# answers it. Headers that declare no function (types, inline helpers) need no file. The
# bindings (bind_host.cpp, scripted/) are no back-end; a back-end's other files are its own
# machinery.
# Usage: backend_files.sh SOURCE_DIRECTORY
set -euo pipefail
root=${1:?usage: backend_files.sh SOURCE_DIRECTORY}
exec python3 - "$root/platform/dos" <<'PYTHON'
import glob, os, re, sys

dos = sys.argv[1]
SKIP = re.compile(r"^(inline|constexpr|using|struct|enum|class|namespace|template|typedef|#|//|})")
NAME = re.compile(r"([A-Za-z_]\w*)\(")

def declared(header):
    """The functions a header declares at namespace level (a line at column 0 that names a
    function and ends with `;` before any `{`)."""
    names, lines = set(), open(header).read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line or line[0].isspace() or SKIP.match(line):
            continue
        match = NAME.search(line)
        if not match:
            continue
        text = line
        while not re.search(r"[;{]", text) and i < len(lines):
            text += lines[i]
            i += 1
        if text.rstrip().endswith(";") and "{" not in text:
            names.add(match.group(1))
    return names

def defines(path, name):
    """Whether a source file defines `name` (also as host::name), or an assembly file its symbol."""
    if not os.path.exists(path):
        return False
    text = open(path).read()
    if path.endswith(".S"):
        return re.search(r"^\S*%d%sE\w*:" % (len(name), name), text, re.M) is not None
    definition = re.compile(r"^[A-Za-z\[][^;]*?(?:[ *&]|::)%s\([^;]*?\)[^;()]*\{" % name,
                            re.M | re.S)
    return definition.search(text) is not None

failures = []
for header in sorted(glob.glob(os.path.join(dos, "*.h"))):
    base = os.path.basename(header)[:-2]
    for name in sorted(declared(header)):
        for side in ("host", "real"):
            files = [os.path.join(dos, side, base + ".cpp")]
            if side == "real":
                files.append(os.path.join(dos, side, base + ".S"))
            if not any(defines(f, name) for f in files):
                failures.append("%s.h declares %s, which %s/%s.cpp does not define"
                                % (base, name, side, base))
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
PYTHON
