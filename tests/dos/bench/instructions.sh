#!/usr/bin/env bash
# Instructions run under DOSBox, counted: unlike the times of per-file.sh they do not depend on
# the machine's load. Builds a counting DOS build of this source tree (PELL_DOS_STEP_COUNT: the
# start code sets the trap flag) in a scratch directory, assembles STEPS (steps.S), and counts in
# one DOSBox start the stand-in interpreter's /C EXIT, its /C DEL of one file, its DIR of n and
# of 2n files, and the move of n and of 2n files. Printed: /C EXIT, /C DEL, DIR a listed entry
# and the move a moved file (each a difference of the two sizes over n, so that what a run costs
# once falls out). A rep-prefixed instruction counts once for each step of its loop.
#
#   instructions.sh [-n files] [-u] [-p] [-j jobs] [-s source-tree]
#
# -u counts PELLUXO with PELLNDOS.COM instead of PELLAXO with PELLCMD.COM; -s builds another
# source tree (such as an older commit's, whose start code was given the trap flag by hand); -p
# also runs the two moves under HISTO (histogram.S) and prints the program's own instructions a
# moved file (its interpreters' left out) by function, the largest first, and the same for the
# stand-in's /C EXIT and its /C DEL of one file (each one run, its whole start and end included).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_tree=$(cd "$here/../../.." && pwd)
files=40
program=PELLAXO.EXE
interpreter=PELLCMD.COM
jobs=4
profile=0
while getopts "n:upj:s:" option; do
  case $option in
    n) files=$OPTARG ;;
    u) program=PELLUXO.EXE; interpreter=PELLNDOS.COM ;;
    p) profile=1 ;;
    j) jobs=$OPTARG ;;
    s) source_tree=$(cd "$OPTARG" && pwd) ;;
    *) exit 2 ;;
  esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$source_tree" -B "$work/build-dos" -DCMAKE_TOOLCHAIN_FILE="$source_tree/cmake/dos.cmake" \
  -DPELL_DOS_STEP_COUNT=ON > "$work/configure.log"
cmake --build "$work/build-dos" -j"$jobs" > "$work/build.log"
mkdir -p "$work/d" "$work/c/ONE"
cp "$work/build-dos/$program" "$work/build-dos/$interpreter" "$work/d/"
tools=$here/../tools  # STEPS is made as the test tools are, from their frame
as --32 --fatal-warnings -I "$tools" -I "$here" -o "$work/steps.o" "$here/steps.S"
ld -m elf_i386 --fatal-warnings -T "$tools/tool.ld" -o "$work/d/STEPS.COM" "$work/steps.o"
as --32 --fatal-warnings -I "$tools" -I "$here" -o "$work/histogram.o" "$here/histogram.S"
ld -m elf_i386 --fatal-warnings -T "$tools/tool.ld" -o "$work/d/HISTO.COM" "$work/histogram.o"
touch "$work/c/ONE/Z.TXT" "$work/c/ONE/Y.TXT"
for size in 1 2 3 4; do  # 3 and 4: the sizes of 1 and 2 again, for HISTO
  mkdir -p "$work/c/SRC$size" "$work/c/DEST$size"
  (cd "$work/c/SRC$size" && seq -f 'Z%05g.TXT' 1 $(((2 - size % 2) * files)) | xargs touch)
done
{
  printf '@ECHO OFF\r\nSET COMSPEC=D:\\%s\r\n' "$interpreter"
  printf 'D:\\STEPS D:\\%s /C EXIT > C:\\S1.TXT\r\n' "$interpreter"
  printf 'D:\\STEPS D:\\%s /C DEL C:\\ONE\\Z.TXT > C:\\S2.TXT\r\n' "$interpreter"
  printf 'D:\\STEPS D:\\%s /C DIR C:\\SRC1 > C:\\S3.TXT\r\n' "$interpreter"
  printf 'D:\\STEPS D:\\%s /C DIR C:\\SRC2 > C:\\S4.TXT\r\n' "$interpreter"
  printf 'CD \\DEST1\r\nD:\\STEPS D:\\%s C:\\SRC1 > C:\\S5.TXT\r\n' "$program"
  printf 'CD \\DEST2\r\nD:\\STEPS D:\\%s C:\\SRC2 > C:\\S6.TXT\r\nCD \\\r\n' "$program"
  if [ "$profile" = 1 ]; then
    for size in 3 4; do
      printf 'CD \\DEST%d\r\nD:\\HISTO C:\\H%d.BIN D:\\%s C:\\SRC%d > NUL\r\nCD \\\r\n' \
        "$size" "$size" "$program" "$size"
    done
    printf 'D:\\HISTO C:\\H5.BIN D:\\%s /C EXIT > NUL\r\n' "$interpreter"
    printf 'D:\\HISTO C:\\H6.BIN D:\\%s /C DEL C:\\ONE\\Y.TXT > NUL\r\n' "$interpreter"
  fi
} > "$work/c/RUN.BAT"
"$here/../run_dosbox.sh" -t 280 -d "$work/d" "$work/c" > "$work/dosbox.log" 2>&1

# The count is the last line of each output.
count() { tr -d '\r' < "$work/c/S$1.TXT" | tail -n 1; }
for i in 1 2 3 4 5 6; do
  [[ $(count "$i") =~ ^[0-9]+$ ]] || { echo "$0: no count in S$i.TXT" >&2; exit 1; }
done
for name in Z $([ "$profile" = 0 ] || echo Y); do
  [ ! -e "$work/c/ONE/$name.TXT" ] || { echo "$0: /C DEL left its file" >&2; exit 1; }
done
for size in 1 2 $([ "$profile" = 0 ] || echo 3 4); do
  moved=$(find "$work/c/DEST$size" -name 'Z*.TXT' | wc -l)
  [ "$moved" -eq $(((2 - size % 2) * files)) ] ||
    { echo "$0: a move left $moved files" >&2; exit 1; }
done
echo "$program with $interpreter, $files and $((2 * files)) files; instructions:"
printf '%-34s %9d\n' "$interpreter /C EXIT" "$(count 1)"
printf '%-34s %9d\n' "$interpreter /C DEL of one file" "$(count 2)"
printf '%-34s %9d\n' "$interpreter DIR, a listed entry" $((($(count 4) - $(count 3)) / files))
printf '%-34s %9d\n' "$program, a moved file" $((($(count 6) - $(count 5)) / files))

[ "$profile" = 1 ] || exit 0
# by_function ELF RUNS HISTOGRAM [HISTOGRAM]: the instructions of each function of the ELF's
# code over RUNS runs, from one histogram, or from the second less the first.
by_function() {
  nm -n --defined-only "$1" | c++filt > "$work/symbols.txt"
  python3 - "$work/symbols.txt" "$2" "${@:3}" <<'EOF'
import bisect, struct, sys
def counts(path):
    with open(path, 'rb') as f:
        return struct.unpack('<4096I', f.read())
histograms = [counts(path) for path in sys.argv[3:]]
large = histograms[-1]
small = histograms[0] if len(histograms) == 2 else [0] * 4096
starts, names = [], []
for line in open(sys.argv[1]):
    address, kind, name = line.rstrip('\n').split(' ', 2)
    if kind in 'TtWw':
        starts.append(int(address, 16))
        names.append(name)
per_function = {}
for bucket in range(4096):
    extra = large[bucket] - small[bucket]
    if extra:
        at = bisect.bisect_right(starts, bucket * 16) - 1
        name = names[at] if at >= 0 else '?'
        per_function[name] = per_function.get(name, 0) + extra
runs = int(sys.argv[2])
print('%-9d all of them' % (sum(per_function.values()) // runs))
for name, extra in sorted(per_function.items(), key=lambda item: -item[1]):
    if extra >= runs:
        print('%-9d %s' % (extra // runs, name[:150]))
EOF
}
echo "$program's own instructions a moved file, by function:"
by_function "$work/build-dos/$program.elf" "$files" "$work/c/H3.BIN" "$work/c/H4.BIN"
echo "$interpreter /C EXIT, by function:"
by_function "$work/build-dos/$interpreter.elf" 1 "$work/c/H5.BIN"
echo "$interpreter /C DEL of one file, by function:"
by_function "$work/build-dos/$interpreter.elf" 1 "$work/c/H6.BIN"
