#!/usr/bin/env bash
# No logic is written twice: no run of MIN_LINES (6) or more lines of C, C++, assembly, CMake or
# shell stands in two places of the tree, in one file or in two. Lines are compared after white
# space is folded; blank lines, lines that hold only a comment and lines of lone punctuation
# (`{`, `};`, `)` ...) are passed over, so that neither layout nor a comment between two copies
# hides them. A repeat is folded into one helper, table or fixture, not reworded.
# ALLOWED_FILE (default: repeated_code_allowed.txt beside this script) names pairs of files whose
# repeats are known and still to fold: those are listed but do not fail the check, and a pair
# that no longer repeats does, so that the list only ever shrinks.
# Usage: repeated_code.sh SOURCE_DIRECTORY [ALLOWED_FILE [MIN_LINES]]
set -euo pipefail
root=${1:?usage: repeated_code.sh SOURCE_DIRECTORY [ALLOWED_FILE [MIN_LINES]]}
allowed=${2:-$(cd "$(dirname "$0")" && pwd)/repeated_code_allowed.txt}
min_lines=${3:-6}
cd "$root" || exit 2
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files --cached --others --exclude-standard)
else
  files=$(find . \( -name '.*' -o -name 'build*' \) ! -name . -prune -o -type f -print | sed 's|^\./||')
fi
printf '%s\n' "$files" | exec python3 -c '
import os, re, sys

min_lines = int(sys.argv[1])
allowed_file = sys.argv[2]

C_FAMILY = (".cpp", ".cc", ".cxx", ".c", ".h", ".hpp")
HASH_FAMILY = (".S", ".s", ".inc", ".asm", ".sh", ".cmake")

def language(path):
    """The comment style of a source file, or None for a file that is no source."""
    name = os.path.basename(path)
    if name.endswith(C_FAMILY):
        return "c"
    if name.endswith(HASH_FAMILY) or name == "CMakeLists.txt":
        return "hash"
    if "." not in name:
        try:
            with open(path, "rb") as f:
                first = f.readline(200)
        except OSError:
            return None
        if first.startswith(b"#!") and re.search(rb"\b(ba|da)?sh\b", first):
            return "hash"
    return None

STRING = re.compile(r"\"(?:[^\"\\]|\\.)*\"|\x27(?:[^\x27\\]|\\.)*\x27")
PUNCTUATION = re.compile(r"^[{}()\[\];,]+$")
# What a file takes from elsewhere is no logic: its includes, using-declarations and namespace
# aliases (two files that need the same headers do not repeat each other).
IMPORT = re.compile(r"^(# ?include\b|\.include\b|using namespace [\w:]+ ?;$|using [\w:]+ ?;$"
                    r"|namespace \w+ ?= ?[\w:]+ ?;$)")

def code_of_line(line, style, state):
    """The line without its comments. C and C++: `//` and `/* */` (state[0] says whether a block
    comment is open); assembly, CMake and shell: a `#` that starts a word (`$#` is no comment)."""
    out, i = [], 0
    while i < len(line):
        if state[0]:
            end = line.find("*/", i)
            if end < 0:
                return "".join(out)
            state[0], i = False, end + 2
            out.append(" ")
            continue
        ch = line[i]
        m = STRING.match(line, i) if ch in "\"\x27" else None
        if m:
            out.append(m.group(0))
            i = m.end()
            continue
        if style == "c" and line.startswith("//", i):
            break
        if style == "c" and line.startswith("/*", i):
            state[0], i = True, i + 2
            continue
        if style == "hash" and ch == "#" and (i == 0 or line[i - 1] in " \t"):
            break
        out.append(ch)
        i += 1
    return "".join(out)

def kept_lines(path, style):
    """(line number, folded text) of each line that counts."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return []
    kept, state = [], [False]
    for number, line in enumerate(text.split("\n"), 1):
        folded = " ".join(code_of_line(line, style, state).split())
        if folded and not PUNCTUATION.match(folded.replace(" ", "")) and not IMPORT.match(folded):
            kept.append((number, folded))
    return kept

sources = {}
for path in sys.stdin.read().split("\n"):
    if path and os.path.isfile(path) and not os.path.islink(path):
        style = language(path)
        if style:
            sources[path] = kept_lines(path, style)

def rows_of_a_table(key):
    """Whether the window is a stretch of at most half its lines written again and again (rows
    of a table alike, not logic)."""
    return any(all(key[i] == key[i + period] for i in range(len(key) - period))
               for period in range(1, len(key) // 2 + 1))

# Every window of min_lines kept lines, by its text.
windows = {}
for path, lines in sources.items():
    for start in range(len(lines) - min_lines + 1):
        key = tuple(text for _, text in lines[start:start + min_lines])
        if not rows_of_a_table(key):
            windows.setdefault(key, []).append((path, start))

# Two places of one window; windows of one file that overlap are one stretch of lines that
# repeats itself line by line (a table), not two copies.
pairs = {}
for places in windows.values():
    for a in range(len(places)):
        for b in range(a + 1, len(places)):
            (file_a, at_a), (file_b, at_b) = sorted((places[a], places[b]))
            if file_a == file_b and at_b - at_a < min_lines:
                continue
            pairs.setdefault((file_a, file_b, at_b - at_a), []).append(at_a)

# Consecutive windows at the same distance are one longer run.
runs = []
for (file_a, file_b, distance), starts in pairs.items():
    starts.sort()
    first = previous = starts[0]
    for at in starts[1:] + [None]:
        if at is not None and at == previous + 1:
            previous = at
            continue
        last = previous + min_lines - 1
        lines_a, lines_b = sources[file_a], sources[file_b]
        runs.append((file_a, lines_a[first][0], lines_a[last][0],
                     file_b, lines_b[first + distance][0], lines_b[last + distance][0],
                     last - first + 1))
        if at is not None:
            first = previous = at
runs.sort()

allowed = set()
if os.path.isfile(allowed_file):
    with open(allowed_file) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                file_a, _, file_b = (part.strip() for part in line.partition("~"))
                allowed.add(tuple(sorted((file_a, file_b))))

failed = False
seen_allowed = set()
for file_a, a1, a2, file_b, b1, b2, count in runs:
    where = "%s:%d-%d ~ %s:%d-%d (%d lines)" % (file_a, a1, a2, file_b, b1, b2, count)
    if (file_a, file_b) in allowed:
        seen_allowed.add((file_a, file_b))
        print("still to fold: " + where)
    else:
        print("written twice: " + where)
        failed = True
for file_a, file_b in sorted(allowed - seen_allowed):
    print("no longer repeats, take it off the allowed list: %s ~ %s" % (file_a, file_b))
    failed = True
if failed:
    print("each run above stands in two places: fold it into one helper, table or fixture")
print("%d files read, %d runs of %d or more lines written twice" % (len(sources), len(runs), min_lines))
sys.exit(1 if failed else 0)
' "$min_lines" "$allowed"
