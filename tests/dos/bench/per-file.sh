#!/usr/bin/env bash
# Time per moved file under DOSBox, side by side with the pieces of DOSBox's own floor, with
# hyperfine. Each command is one DOSBox start on a fresh directory of `files` zero-byte files:
# an empty batch (the cost of the start); PELLAXO (or PELLUXO) moving them; FLOOR, the least a
# move can cost (per file a create, an EXEC of a program that ends at once, a delete); the
# stand-in interpreter's own /C DEL of each file from a batch; DOSBox's bare DEL of each file
# from a batch. Per file = (command - empty start) / files; then the move over the floor.
#
#   per-file.sh [-n files] [-r runs] [-u] [-b build-dos] [-t tools-dir]
#
# -u measures PELLUXO with PELLNDOS.COM instead of PELLAXO with PELLCMD.COM.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
files=1200
runs=3
program=PELLAXO.EXE
interpreter=PELLCMD.COM
build=$here/../../../build-dos
tools=$here/../../../build/tests/dos/tools
while getopts "n:r:ub:t:" option; do
  case $option in
    n) files=$OPTARG ;;
    r) runs=$OPTARG ;;
    u) program=PELLUXO.EXE; interpreter=PELLNDOS.COM ;;
    b) build=$OPTARG ;;
    t) tools=$OPTARG ;;
    *) exit 2 ;;
  esac
done
command -v hyperfine >/dev/null || { echo "$0: hyperfine is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/d"
cp "$build/$program" "$build/$interpreter" "$tools"/*.COM "$work/d/"
runner=$here/../run_dosbox.sh

# One batch per command; prepare.sh gives each run a fresh C: with the files.
for kind in start move floor cmddel del; do
  {
    printf '@ECHO OFF\r\n'
    case $kind in
      move) printf 'SET COMSPEC=D:\\%s\r\nCD DEST\r\nD:\\%s ..\\SRC > ..\\OUT.TXT\r\nCD \\\r\n' \
              "$interpreter" "$program" ;;
      floor) printf 'CD DEST\r\nD:\\FLOOR %s\r\nCD \\\r\n' "$files" ;;
      cmddel) for i in $(seq 1 "$files"); do
                printf 'D:\\%s /C DEL SRC\\Z%05d.TXT\r\n' "$interpreter" "$i"
              done ;;
      del) for i in $(seq 1 "$files"); do printf 'DEL SRC\\Z%05d.TXT\r\n' "$i"; done ;;
    esac
  } > "$work/$kind.bat"
done
cat > "$work/prepare.sh" <<PREPARE
#!/bin/sh
set -e
rm -rf "$work/c"
mkdir -p "$work/c/SRC" "$work/c/DEST"
cd "$work/c/SRC"
seq -f 'Z%05g.TXT' 1 $files | xargs touch
cp "$work/\$1.bat" "$work/c/RUN.BAT"
PREPARE
chmod +x "$work/prepare.sh"

hyperfine --runs "$runs" --export-csv "$work/times.csv" \
  --command-name "DOSBox start with an empty batch" --prepare "$work/prepare.sh start" \
  "$runner -t 280 -d $work/d $work/c" \
  --command-name "$program moving $files files" --prepare "$work/prepare.sh move" \
  "$runner -t 280 -d $work/d $work/c" \
  --command-name "FLOOR (create; EXEC a no-op; delete)" --prepare "$work/prepare.sh floor" \
  "$runner -t 280 -d $work/d $work/c" \
  --command-name "$interpreter /C DEL of each file" --prepare "$work/prepare.sh cmddel" \
  "$runner -t 280 -d $work/d $work/c" \
  --command-name "DOSBox DEL of each of the $files files" --prepare "$work/prepare.sh del" \
  "$runner -t 280 -d $work/d $work/c"

# One more move, to show that the files were moved and not just looked at.
"$work/prepare.sh" move
"$runner" -t 280 -d "$work/d" "$work/c"
echo "a move left $(ls "$work/c/DEST" | wc -l) files in DEST and $(ls "$work/c/SRC" | wc -l) in SRC"
# One floor run, to show that it moved the files too.
"$work/prepare.sh" floor
"$runner" -t 280 -d "$work/d" "$work/c"
echo "FLOOR left $(ls "$work/c/DEST" | wc -l) files in DEST and $(ls "$work/c/SRC" | wc -l) in SRC"
awk -F, -v files="$files" 'NR == 2 { start = $2 }
  NR > 2 { per[NR] = ($2 - start) * 1000 / files
           printf "%-45s %8.2f ms a file\n", $1, per[NR] }
  END { printf "%-45s %8.2f\n", "the move over the floor", per[3] / per[4] }' "$work/times.csv"
