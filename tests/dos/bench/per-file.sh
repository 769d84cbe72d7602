#!/usr/bin/env bash
# Time per moved file under DOSBox: the move a user's run makes, side by side with DOSBox's own
# floor and the pieces between, in the same rounds. Each piece is one DOSBox start on a fresh
# drive C: holding `files` zero-byte files in C:\SRC:
#   start    an empty batch: the cost of DOSBox's own start, taken off every other piece
#   move     PELLAXO (or PELLUXO) ..\SRC from C:\DEST, COMSPEC naming the stand-in interpreter
#   floor    FLOOR: per file a create, an EXEC of a program that ends at once, a delete; the
#            least a mover that asks an interpreter for each delete can cost
#   floor1k  FLOOR with a loop of 1,000 instructions a file besides (and floor5k, 5,000): what
#            DOSBox charges for the least work a program does between its calls
#   cmddel   the stand-in's /C DEL of each file, one batch line each
#   cmdexit  the stand-in's /C EXIT, once a file, one batch line each (its load and start)
#   del      DOSBox's own DEL of each file, one batch line each
# Each round runs every piece once, the order rotated by one piece from round to round, so that
# a change of the machine's load falls on all pieces alike. Per file = (piece - the median empty
# start) / files. Printed: the load average at the start and the end, per piece the least, the
# median and the greatest time a file over the rounds, and the move, floor1k and floor5k over the
# floor (the median of the rounds' own ratios, and their least and greatest). Every move, floor
# and delete run is checked to have moved (or deleted) every file.
#
#   per-file.sh [-n files] [-r rounds] [-u] [-b build-dos] [-t tools-dir]
#
# -u measures PELLUXO with PELLNDOS.COM instead of PELLAXO with PELLCMD.COM.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
files=1200
rounds=5
program=PELLAXO.EXE
interpreter=PELLCMD.COM
build=$here/../../../build-dos
tools=$here/../../../build/tests/dos/tools
while getopts "n:r:ub:t:" option; do
  case $option in
    n) files=$OPTARG ;;
    r) rounds=$OPTARG ;;
    u) program=PELLUXO.EXE; interpreter=PELLNDOS.COM ;;
    b) build=$OPTARG ;;
    t) tools=$OPTARG ;;
    *) exit 2 ;;
  esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/d"
cp "$build/$program" "$build/$interpreter" "$tools"/FLOOR.COM "$tools"/EXITWITH.COM "$work/d/"
runner=$here/../run_dosbox.sh
pieces=(start move floor floor1k floor5k cmddel cmdexit del)

for piece in "${pieces[@]}"; do
  {
    printf '@ECHO OFF\r\n'
    case $piece in
      move) printf 'SET COMSPEC=D:\\%s\r\nCD DEST\r\nD:\\%s ..\\SRC > ..\\OUT.TXT\r\nCD \\\r\n' \
              "$interpreter" "$program" ;;
      floor) printf 'CD DEST\r\nD:\\FLOOR %s\r\nCD \\\r\n' "$files" ;;
      floor1k | floor5k)
        printf 'CD DEST\r\nD:\\FLOOR %s %s\r\nCD \\\r\n' "$files" "${piece:5:1}" ;;
      cmddel) for i in $(seq 1 "$files"); do
                printf 'D:\\%s /C DEL SRC\\Z%05d.TXT\r\n' "$interpreter" "$i"
              done ;;
      cmdexit) for i in $(seq 1 "$files"); do printf 'D:\\%s /C EXIT\r\n' "$interpreter"; done ;;
      del) for i in $(seq 1 "$files"); do printf 'DEL SRC\\Z%05d.TXT\r\n' "$i"; done ;;
    esac
  } > "$work/$piece.bat"
done

# A fresh C: with the files and the piece's batch.
prepare() {
  rm -rf "$work/c"
  mkdir -p "$work/c/SRC" "$work/c/DEST"
  (cd "$work/c/SRC" && seq -f 'Z%05g.TXT' 1 "$files" | xargs touch)
  cp "$work/$1.bat" "$work/c/RUN.BAT"
}

# What the piece must have left: every file moved to DEST, or deleted.
check() {
  local in_source in_dest
  in_source=$(find "$work/c/SRC" -type f | wc -l)
  in_dest=$(find "$work/c/DEST" -type f | wc -l)
  case $1 in
    move | floor*) [ "$in_source" -eq 0 ] && [ "$in_dest" -eq "$files" ] ;;
    cmddel | del) [ "$in_source" -eq 0 ] ;;
    *) true ;;
  esac || { echo "$0: $1 left $in_source files in SRC and $in_dest in DEST" >&2; exit 1; }
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$program with $interpreter, $files files, $rounds rounds"
: > "$work/times"
for round in $(seq 1 "$rounds"); do
  for k in "${!pieces[@]}"; do
    piece=${pieces[$(((k + round - 1) % ${#pieces[@]}))]}
    prepare "$piece"
    started=$(date +%s%N)
    "$runner" -t 280 -d "$work/d" "$work/c" > "$work/log" 2>&1 ||
      { cat "$work/log" >&2; echo "$0: DOSBox did not finish $piece" >&2; exit 1; }
    ended=$(date +%s%N)
    check "$piece"
    echo "$round $piece $(((ended - started) / 1000))" >> "$work/times"
  done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# Times in microseconds; the figures in milliseconds a file.
awk -v files="$files" -v interpreter="$interpreter" -v program="$program" '
  function median(list, n,    sorted, i, j, t) {
    for (i = 1; i <= n; i++) sorted[i] = list[i]
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
        t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
      }
    least = sorted[1]; most = sorted[n]
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  { time[$2, $1] = $3; count[$2] = $1 > count[$2] ? $1 : count[$2] }
  END {
    n = count["start"]
    for (r = 1; r <= n; r++) starts[r] = time["start", r]
    start = median(starts, n)
    printf "%-40s %8.0f ms (least %.0f, greatest %.0f)\n", "DOSBox start with an empty batch",
      start / 1000, least / 1000, most / 1000
    name["move"] = program " moving the files"
    name["floor"] = "FLOOR (create; EXEC a no-op; delete)"
    name["floor1k"] = "FLOOR and 1,000 instructions a file"
    name["floor5k"] = "FLOOR and 5,000 instructions a file"
    name["cmddel"] = interpreter " /C DEL of each file"
    name["cmdexit"] = interpreter " /C EXIT, once a file"
    name["del"] = "DOSBox DEL of each file"
    printf "%-40s %8s %8s %8s   (ms a file)\n", "", "least", "median", "greatest"
    split("move floor floor1k floor5k cmddel cmdexit del", order, " ")
    for (p = 1; p <= 7; p++) {
      for (r = 1; r <= n; r++) each[r] = (time[order[p], r] - start) / files / 1000
      m = median(each, n)
      printf "%-40s %8.2f %8.2f %8.2f\n", name[order[p]], least, m, most
    }
    split("move floor1k floor5k", over, " ")
    for (p = 1; p <= 3; p++) {
      for (r = 1; r <= n; r++) ratio[r] = (time[over[p], r] - start) / (time["floor", r] - start)
      m = median(ratio, n)
      printf "%-40s %8.2f %8.2f %8.2f\n", "over the floor (per round): " over[p], least, m, most
    }
  }' "$work/times"
