#!/usr/bin/env bash
# What one interpreter start costs, against the least any program can cost: the programs start
# the interpreter once per moved file, so this ratio is the per-file overhead we add.
#
#   bench/interpreter_spawn.sh [BUILD_DIR] [RUNS]
#
# Side by side, from the destination directory of a move:
#   - bench/noop, a static no-op in assembly (`_start` makes the exit system call): the floor,
#     what the kernel's process start and end cost;
#   - static no-op C programs on glibc and, when musl-gcc is installed, on musl: what each C
#     library's start-up adds;
#   - the per-file command each program really sends: `DEL` of an existing zero-byte file of
#     the source by its full DOS path, through the interpreter's /C, with the COMSPEC the
#     programs set. The command's text is the one the program sent in a move of one file,
#     recorded by a stand-in interpreter that then runs the real one; the file is made again
#     before each start (outside the timing), and each start must have deleted it;
#   - `DEL NOSUCH.FIL`, the same interpreter's start with no file to look at.
# Every command starts RUNS (default 2000) times in all, spread over 15 rounds; in each round
# every command starts in turn, in an order that rotates from round to round. Prints each
# command's median, and each ratio to the no-op's median of the same round: its median,
# minimum and maximum over the rounds. Target for the programs' command: <= 1.3.
set -euo pipefail

build_dir=$(cd "${1:-build}" && pwd)
runs=${2:-2000}
for program in pellaxo pelluxo command.com ndos.com bench/noop; do
  [ -x "$build_dir/$program" ] || { echo "no $build_dir/$program: build the programs and bench/" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/dest" "$work/recorder"

echo 'int main(void) { return 0; }' > "$work/noop.c"
gcc -O2 -static -o "$work/noop-glibc" "$work/noop.c"
if command -v musl-gcc > /dev/null; then
  musl-gcc -O2 -static -o "$work/noop-musl" "$work/noop.c"
fi

# The programs start the interpreter beside themselves: copies of them beside a stand-in that
# records the command text (NUL-terminated) and runs the real interpreter of the same name.
for program in pellaxo pelluxo; do
  cp "$build_dir/$program" "$work/recorder/"
done
for interpreter in command.com ndos.com; do
  cat > "$work/recorder/$interpreter" <<RECORD
#!/bin/sh
printf '%s\\0' "\$1" >> "$work/$interpreter.sent"
exec "$build_dir/$interpreter" "\$@"
RECORD
  chmod +x "$work/recorder/$interpreter"
done
for program in pellaxo pelluxo; do
  touch "$work/src/F00001.DAT"
  (cd "$work/dest" && "$work/recorder/$program" "$work/src" > /dev/null)
  rm -f "$work/dest/F00001.DAT"
done

python3 - "$work" "$build_dir" "$runs" <<'PY'
import os, statistics, sys, time

work, build, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
rounds = 15
per_round = -(-runs // rounds)
source_file = os.path.join(work, "src", "F00001.DAT")

def sent(interpreter):  # the /C text of the per-file DEL the program sent
    texts = open(os.path.join(work, interpreter + ".sent"), "rb").read().split(b"\0")
    deletes = [text for text in texts if b"F00001.DAT" in text]
    if len(deletes) != 1:
        sys.exit(f"the program sent {len(deletes)} commands naming F00001.DAT through {interpreter}")
    return deletes[0]

def interpreter(name, text):
    return [os.path.join(build, name).encode(), text]

commands = {"static no-op, assembly": [os.path.join(build, "bench", "noop").encode()],
            "static no-op, glibc": [os.path.join(work, "noop-glibc").encode()]}
if os.path.exists(os.path.join(work, "noop-musl")):
    commands["static no-op, musl"] = [os.path.join(work, "noop-musl").encode()]
commands["pellaxo's DEL of a file (command.com)"] = interpreter("command.com", sent("command.com"))
commands["pelluxo's DEL of a file (ndos.com)"] = interpreter("ndos.com", sent("ndos.com"))
commands["command.com /C DEL NOSUCH.FIL"] = interpreter("command.com", b"/C DEL NOSUCH.FIL")
deletes = {name for name in commands if "DEL of a file" in name}
floor = "static no-op, assembly"

# The programs hand the interpreter a COMSPEC in DOS form naming it.
environment = dict(os.environ)
quiet = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]

def start(name, comspec_of):
    argv = commands[name]
    env = dict(environment, COMSPEC="C:" + argv[0].decode().replace("/", "\\")) if comspec_of else environment
    open(source_file, "wb").close()
    began = time.perf_counter_ns()
    child = os.posix_spawn(argv[0], argv, env, file_actions=quiet)
    _, status = os.waitpid(child, 0)
    elapsed = time.perf_counter_ns() - began
    if name in deletes and (status != 0 or os.path.exists(source_file)):
        sys.exit(f"{name}: {argv[1]!r} did not delete the file (wait status {status})")
    return elapsed / 1e9

os.chdir(os.path.join(work, "dest"))
names = list(commands)
times = {name: [] for name in names}
ratios = {name: [] for name in names}
load_at_start = os.getloadavg()
for round in range(rounds):
    shift = round % len(names)
    medians = {}
    for name in names[shift:] + names[:shift]:
        interpreted = name not in (floor, "static no-op, glibc", "static no-op, musl")
        for _ in range(20):
            start(name, interpreted)
        this_round = [start(name, interpreted) for _ in range(per_round)]
        times[name].extend(this_round)
        medians[name] = statistics.median(this_round)
    for name in names:
        ratios[name].append(medians[name] / medians[floor])

print("load average at the start: " + " ".join(f"{figure:.2f}" for figure in load_at_start) +
      ", at the end: " + " ".join(f"{figure:.2f}" for figure in os.getloadavg()))
print(f"{per_round * rounds} starts of each command over {rounds} rounds")
for name in sorted(names, key=lambda name: statistics.median(times[name])):
    r = ratios[name]
    print(f"{name:40s} {statistics.median(times[name]) * 1e6:7.1f} us  ratio to the no-op: median "
          f"{statistics.median(r):.2f}, min {min(r):.2f}, max {max(r):.2f}")
for name in sorted(deletes):
    text = "".join(c if c.isprintable() else f"\\x{ord(c):02x}" for c in commands[name][1].decode("latin-1"))
    print(f"  {name} sends: {text}")
print("target for the programs' DEL of a file: <= 1.3")
PY
