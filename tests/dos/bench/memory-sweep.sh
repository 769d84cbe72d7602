#!/usr/bin/env bash
# How much free DOS memory the programs need: under DOSBox, MEMHOLD leaves K KB free, then
# PELLAXO moves `files` zero-byte files (or, with -p, passes over `files` names whose
# non-empty namesakes already stand in the destination). Prints one line per K: the free
# paragraphs MEMFREE saw, ERRORLEVEL and the count line or the error line of the report.
#
#   memory-sweep.sh [-p] [-n files] [-b build-dos] [-t tools-dir] K...
#   e.g. memory-sweep.sh -n 7 200 150 140 130 120 110 100
#
# The K are taken in falling order in one DOSBox start: each MEMHOLD holds what lies
# beyond the K it leaves, so a later, smaller K stacks on top of the earlier ones.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
files=7
pass_over=0
build=$here/../../../build-dos
tools=$here/../../../build/tests/dos/tools
while getopts "pn:b:t:" option; do
  case $option in
    p) pass_over=1 ;;
    n) files=$OPTARG ;;
    b) build=$OPTARG ;;
    t) tools=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-p] [-n files] [-b build-dos] [-t tools] K..." >&2; exit 2; }
mapfile -t sizes < <(printf '%s\n' "$@" | sort -rn)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c" "$work/d"
cp "$build"/PELLAXO.EXE "$build"/PELLCMD.COM "$tools"/*.COM "$work/d/"
{
  printf '@ECHO OFF\r\nSET COMSPEC=D:\\PELLCMD.COM\r\n'
  for k in "${sizes[@]}"; do
    mkdir -p "$work/c/K$k/SRC" "$work/c/K$k/DEST"
    for i in $(seq 1 "$files"); do
      name=$(printf 'N%05d.TXT' "$i")
      : > "$work/c/K$k/SRC/$name"
      [ "$pass_over" = 1 ] && echo here > "$work/c/K$k/DEST/$name"
    done
    printf 'D:\\MEMHOLD %s\r\nD:\\MEMFREE K%s\\FREE.TXT\r\nCD K%s\\DEST\r\n' "$k" "$k" "$k"
    printf 'D:\\PELLAXO.EXE ..\\SRC > ..\\OUT.TXT\r\n'
    # A redirection on an IF line is made even when the test fails: one file for each answer.
    printf 'IF ERRORLEVEL 1 ECHO 1> ..\\L1.TXT\r\nIF NOT ERRORLEVEL 1 ECHO 0> ..\\L0.TXT\r\nCD \\\r\n'
  done
} > "$work/c/RUN.BAT"
"$here/../run_dosbox.sh" -t 280 -d "$work/d" "$work/c"
printf '%6s %10s %5s  %s\n' "KB" "paragraphs" "level" "count or error line"
for k in "${sizes[@]}"; do
  last=$(tr -d '\r' < "$work/c/K$k/OUT.TXT" 2>/dev/null | grep -E 'has moved| in module ' | tail -1 || true)
  printf '%6s %10s %5s  %s\n' "$k" "$(tr -d '\r\n' < "$work/c/K$k/FREE.TXT")" \
    "$(cat "$work/c/K$k"/L?.TXT 2>/dev/null | tr -d '\r\n ')" "${last:-(did not start)}"
done
