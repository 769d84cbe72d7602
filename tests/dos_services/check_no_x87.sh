#!/usr/bin/env bash
# The DOS executables run on a 386 without a coprocessor (a 386SX, a 486SX), and their start
# code asks for none: so no floating-point instruction may be anywhere in their code. Every
# instruction of the code section is read back from the linked ELF file and its opcode checked:
# D8h to DFh (the coprocessor's escape opcodes) and 9Bh (WAIT, which waits for one).
#   tests/dos_services/check_no_x87.sh DOS_BUILD_DIR
set -euo pipefail
build="$1"
checked=0
for program in PELLAXO.EXE PELLUXO.EXE PELLCMD.COM PELLNDOS.COM; do
  elf="$build/$program.elf"
  [ -f "$elf" ] || { echo "no $elf: build the DOS target first"; exit 1; }
  listing=$(objdump -d -m i8086 -j .text "$elf" | grep -P '^\s+[0-9a-f]+:\t')
  [ -n "$listing" ] || { echo "no code in $elf"; exit 1; }
  # Fields: address, bytes, mnemonic. Lines without a mnemonic continue a long instruction.
  echo "$listing" | awk -F'\t' -v program="$program" '
    NF >= 3 {
      split($2, bytes, " ")
      i = 1
      while (bytes[i] ~ /^(26|2e|36|3e|64|65|66|67|f0|f2|f3)$/) i++  # prefixes
      if (bytes[i] ~ /^(d[89a-f]|9b)$/) {
        print program ": a coprocessor instruction at " $1 " " $3
        failed = 1
      }
    }
    END { exit failed }'
  checked=$((checked + 1))
done
echo "no coprocessor instruction in the code of $checked executables"
