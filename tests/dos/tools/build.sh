#!/bin/sh
# Assembles one test tool into a flat .COM: build.sh source.S output.COM
# The assembler's warnings are errors (a "shortened" jump or a truncated value is a bug).
set -e
src=$1
out=$2
obj=$out.o
"${AS:-as}" --32 --fatal-warnings -I "$(dirname "$src")" -o "$obj" "$src"
"${LD:-ld}" -m elf_i386 --fatal-warnings -T "$(dirname "$0")/tool.ld" -o "$out" "$obj"
rm -f "$obj"
