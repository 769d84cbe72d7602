#!/usr/bin/env bash
# The repeated-code check on small planted trees: it finds a run of six lines that stands in two
# places however the copy is laid out, commented or braced, in one file or in two, in C++ and in
# shell; it lets five shared lines, a table of like rows and a run of includes pass; and its
# allowed list excuses a pair only while that pair still repeats.
# Usage: repeated_code_test.sh CHECK_SCRIPT
set -uo pipefail
check=${1:?usage: repeated_code_test.sh CHECK_SCRIPT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# N lines of code, each unlike the others.
code() { for i in $(seq "$1"); do printf '  total += Step(%d, limit);\n' "$i"; done; }
shell_code() { for i in $(seq "$1"); do printf 'run_step %d "$limit"\n' "$i"; done; }
# The same lines laid out anew: indented otherwise, spaced inside, with a blank line, a comment
# line, a lone brace and trailing comments between them (and in C++ a block comment).
relaid() {
  awk -v comment="$1" '{ gsub(/ +/, "   "); print "      " $0 " " comment " again" }
                       NR == 2 { print "" ; print comment " a note between" }
                       NR == 4 { print "  }" }'
}

# expect NAME STATUS WANTED_OUTPUT [ALLOWED]: runs the check on $work/NAME.
expect() {
  local name=$1 status=$2 wanted=$3 allowed=${4:-/dev/null} output actual
  output=$(bash "$check" "$work/$name" "$allowed" 2>&1)
  actual=$?
  if [ "$actual" -ne "$status" ] || ! grep -qF -- "$wanted" <<<"$output"; then
    printf 'FAIL %s: status %d (wanted %d), output without "%s":\n%s\n' \
           "$name" "$actual" "$status" "$wanted" "$output"
    failures=$((failures + 1))
  fi
}

mkdir -p "$work"/{two_files,five_lines,one_file,shell,table,includes,allowed,stale}

{ echo 'int A() {'; code 6; echo '}'; } >"$work/two_files/a.cpp"
{ echo '// b'; echo 'int B() {'; code 6 | relaid // | sed '3a /* a block\n   comment */'; echo '}'; } \
  >"$work/two_files/b.h"
expect two_files 1 "written twice: a.cpp:2-7 ~ b.h:3-13 (6 lines)"

{ code 5; echo '  total = 0;'; } >"$work/five_lines/a.cpp"
{ code 5 | relaid //; echo '  total = 1;'; } >"$work/five_lines/b.cpp"
expect five_lines 0 "2 files read, 0 runs"

{ code 7; echo '  Reset();'; code 7 | relaid //; } >"$work/one_file/a.cpp"
expect one_file 1 "written twice: a.cpp:1-7 ~ a.cpp:9-18 (7 lines)"

{ echo '#!/bin/sh'; shell_code 6; } >"$work/shell/run"
{ echo 'set -e'; shell_code 6 | relaid '#'; } >"$work/shell/steps.sh"
expect shell 1 "written twice: run:2-7 ~ steps.sh:2-10 (6 lines)"

# A `#` inside a word starts no comment: what follows it tells these lines apart.
mkdir -p "$work/hash_in_words"
for list in first second; do
  for i in $(seq 6); do echo "step_$i count=\${#$list}"; done >"$work/hash_in_words/$list.sh"
done
expect hash_in_words 0 "2 files read, 0 runs"

for i in $(seq 12); do echo '  {"NAME", 1},'; done >"$work/table/a.cpp"
expect table 0 "1 files read, 0 runs"

for copy in a b; do
  { for h in array cstdio cstdlib string vector utility; do echo "#include <$h>"; done
    echo "using std::string;"; echo "int $copy();"; } >"$work/includes/$copy.cpp"
done
expect includes 0 "2 files read, 0 runs"

cp "$work/two_files/a.cpp" "$work/two_files/b.h" "$work/allowed/"
printf '# known\nb.h ~ a.cpp\n' >"$work/allowed.txt"
expect allowed 0 "still to fold: a.cpp:2-7 ~ b.h:3-13 (6 lines)" "$work/allowed.txt"
cp "$work/five_lines/a.cpp" "$work/five_lines/b.cpp" "$work/stale/"
printf 'a.cpp ~ b.cpp\n' >"$work/stale.txt"
expect stale 1 "no longer repeats, take it off the allowed list: a.cpp ~ b.cpp" "$work/stale.txt"

[ "$failures" -eq 0 ] && echo "every planted case found as it should be"
exit $((failures > 0))
