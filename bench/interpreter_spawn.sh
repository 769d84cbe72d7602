#!/usr/bin/env bash
# What one interpreter start costs, against the least any program can cost: the programs start
# the interpreter once per moved file, so this ratio is the per-file overhead we add.
#
#   bench/interpreter_spawn.sh [BUILD_DIR] [RUNS]
#
# Side by side, from the destination directory of a move, each started by bench/handover_starts
# through the same EXEC service the programs use:
#   - bench/noop, a static no-op in assembly (`_start` makes the exit system call): the floor,
#     what the kernel's process start and end cost;
#   - static no-op C programs on glibc and, when musl-gcc is installed, on musl: what each C
#     library's start-up adds;
#   - the per-file command each program really sends: `DEL` of an existing zero-byte file of
#     the source by its full DOS path, in the text the program's dialect makes, with the file
#     handed over to the interpreter as the delete phase hands it (the look at the listed file
#     and the pin of the delete come first, outside the timing, as does making the file again);
#     each start must have deleted it;
#   - the unlink of the file and then the no-op's start: the floor's delete of a file;
#   - `REM`, the interpreter's start and end with nothing to do;
#   - `DEL NOSUCH.FIL`, the same interpreter's start with no file to look at and nothing handed
#     over.
# Every command starts RUNS (default 2000) times in all, spread over 15 rounds; in each round
# every command starts in turn, in an order that rotates from round to round. Prints each
# command's median, and each ratio to the no-op's median of the same round: its median,
# minimum and maximum over the rounds. Target for the programs' command: <= 1.3.
set -euo pipefail

build_dir=$(cd "${1:-build}" && pwd)
runs=${2:-2000}
rounds=15
for program in command.com ndos.com bench/noop bench/handover_starts; do
  [ -x "$build_dir/$program" ] || { echo "no $build_dir/$program: build the programs and bench/" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/dest" "$work/noops"

noops=()
echo 'int main(void) { return 0; }' > "$work/noop.c"
gcc -O2 -static -o "$work/noops/glibc" "$work/noop.c"
noops+=("$work/noops/glibc")
if command -v musl-gcc > /dev/null; then
  musl-gcc -O2 -static -o "$work/noops/musl" "$work/noop.c"
  noops+=("$work/noops/musl")
fi

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
cd "$work/dest"
"$build_dir/bench/handover_starts" "$work/src" "$rounds" $(( (runs + rounds - 1) / rounds )) \
  "$build_dir/bench/noop" "$build_dir/command.com" "$build_dir/ndos.com" "${noops[@]}"
echo "target for the programs' DEL of a file: <= 1.3"
