#!/usr/bin/env bash
# Whole-run benchmarks of the move, side by side in the same rounds:
#  1. moving 1,000 and 10,000 zero-byte files with pellaxo and with pelluxo, as a user runs them
#     (from the destination, the source's path as the argument), against
#     - the floor of the design, bench/move_floor: per file an O_EXCL create in the destination,
#       one vfork + execve of bench/noop (a static no-op in assembly) and the unlink of the
#       source, after one read of the source's names;
#     - `find SRC -maxdepth 1 -type f -empty -exec mv {} DEST \;` on the same files;
#     each ratio taken within a round, and its median, minimum and maximum over the rounds;
#  2. each program's cost per file at 10,000 files against that at 1,000 (medians);
#  3. the peak memory of a 50,000-file move against a 0-file move, each program: the largest
#     resident set of any process of the run, the program or an interpreter it started.
# Every run starts on freshly made files and is checked: the source left without a zero-byte
# file, the destination holding every one. The commands of a round run in an order that rotates
# from round to round, so that no command is always first after the files are made, and a
# change in the machine's load meets every command alike. The load average is printed at the
# start and the end.
#
# Usage: bench/move_files.sh [build-dir]   (a Release build: the README's figures come from one)
#   ROUNDS (default 15), SIZES (default "1000 10000"), MEMORY_FILES (default 50000).
set -euo pipefail
build=$(realpath "${1:-build}")
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed for the memory figure" >&2; exit 1; }
for program in pellaxo pelluxo command.com bench/move_floor bench/noop; do
  [ -x "$build/$program" ] || { echo "no $build/$program: build the programs and bench/" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$build" "$work" "${ROUNDS:-15}" "${SIZES:-1000 10000}" "${MEMORY_FILES:-50000}" <<'PY'
import os, shutil, statistics, subprocess, sys, time

build, work, rounds, sizes, memory_files = sys.argv[1], sys.argv[2], int(sys.argv[3]), \
    [int(size) for size in sys.argv[4].split()], int(sys.argv[5])
source, destination = os.path.join(work, "src"), os.path.join(work, "dest")
commands = {
    "pellaxo": [os.path.join(build, "pellaxo"), source],
    "pelluxo": [os.path.join(build, "pelluxo"), source],
    "floor": [os.path.join(build, "bench", "move_floor"), source, destination,
              os.path.join(build, "bench", "noop")],
    "find": ["find", source, "-maxdepth", "1", "-type", "f", "-empty", "-exec", "mv", "{}",
             destination, ";"],
}

def prepare(files):
    for directory in (source, destination):
        shutil.rmtree(directory, ignore_errors=True)
        os.mkdir(directory)
    for number in range(1, files + 1):
        open(os.path.join(source, f"F{number:05d}.DAT"), "wb").close()

def run(name, files, prefix=()):  # -> seconds
    prepare(files)
    started = time.perf_counter()
    status = subprocess.run([*prefix, *commands[name]], cwd=destination,
                            stdout=subprocess.DEVNULL).returncode
    seconds = time.perf_counter() - started
    left, moved = len(os.listdir(source)), len(os.listdir(destination))
    if status != 0 or left != 0 or moved != files:
        sys.exit(f"{name} on {files} files: exit status {status}, {left} files left in the "
                 f"source, {moved} in the destination")
    return seconds

# The largest resident set of any process of a run, in KiB, as GNU time reports it: the rusage
# of a child a process has waited for includes that of every child it waited for in turn. A
# started process's figure includes what its parent had resident when it started, so the
# figures are compared with a 0-file run of the same starter, never read on their own.
def peak(name, files):
    report = os.path.join(work, "peak")
    run(name, files, ["/usr/bin/time", "-f", "%M", "-o", report])
    return int(open(report).read().split()[-1])

def load():
    return " ".join(f"{figure:.2f}" for figure in os.getloadavg())

def spread(values, digits=2):
    return (f"median {statistics.median(values):.{digits}f}, min {min(values):.{digits}f}, "
            f"max {max(values):.{digits}f}")

print(f"load average at the start: {load()}")
names = list(commands)
ratios = [("pellaxo", "floor"), ("pelluxo", "floor"), ("pellaxo", "find"), ("pelluxo", "find"),
          ("floor", "find")]
medians = {}
for files in sizes:
    times = {name: [] for name in names}
    for round in range(rounds):
        shift = round % len(names)
        for name in names[shift:] + names[:shift]:
            times[name].append(run(name, files))
    medians[files] = {name: statistics.median(times[name]) for name in names}
    print(f"{files:,} files, {rounds} rounds (load average now {load()}):")
    print("  seconds: " + ", ".join(f"{name} {spread(times[name], 3)}" for name in names))
    for name, over in ratios:
        within_rounds = [mine / theirs for mine, theirs in zip(times[name], times[over])]
        print(f"  {name}/{over}: {spread(within_rounds)}")
if 1000 in medians and 10000 in medians:
    for name in names:
        one, ten = medians[1000][name] / 1000, medians[10000][name] / 10000
        print(f"{name} per file: {ten * 1e3:.3f} ms at 10,000 against {one * 1e3:.3f} ms at 1,000: "
              f"{ten / one:.2f}x")
for name in ("pellaxo", "pelluxo"):
    empty, full = peak(name, 0), peak(name, memory_files)
    print(f"{name} peak memory of any process: 0 files {empty / 1024:.1f} MiB, {memory_files:,} "
          f"files {full / 1024:.1f} MiB, difference {(full - empty) / 1024:.2f} MiB")
print(f"load average at the end: {load()}")
PY
