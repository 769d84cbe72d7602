#!/usr/bin/env bash
# The start code must tell an 8086, 80186 or 286 that the program needs a 386, so everything it
# runs before it knows (from pell_start to pell_start_386, and the refusal from
# pell_start_refusal to pell_start_refusal_end) must be 8086 instructions. The assembler lengthens
# a conditional jump that does not reach into the 386's 0Fh 8xh form by itself, which an 8086
# would take for POP CS, so the object file is read back and every opcode checked.
#   tests/dos_services/check_start_code.sh DOS_BUILD_DIR
set -euo pipefail
object="$1/runtime/dos16/CMakeFiles/pell_dos16.dir/start.S.obj"
[ -f "$object" ] || { echo "no $object: build the DOS target first"; exit 1; }

address_of() {
  local address
  address=$(nm "$object" | awk -v name="$1" '$3 == name { print $1 }')
  [ -n "$address" ] || { echo "start.S has no symbol $1" >&2; exit 1; }
  echo "0x$address"
}

check_range() {
  local from to listing
  from=$(address_of "$1")
  to=$(address_of "$2")
  listing=$(objdump -d -m i8086 --start-address="$from" --stop-address="$to" \
            -j .text.pell_start "$object" | grep -P '^\s+[0-9a-f]+:\t')
  [ -n "$listing" ] || { echo "nothing between $1 and $2"; exit 1; }
  # Fields: address, bytes, mnemonic. Lines without a mnemonic continue a long instruction.
  echo "$listing" | awk -F'\t' -v range="$1" '
    NF >= 3 {
      split($2, bytes, " ")
      i = 1
      while (bytes[i] ~ /^(26|2e|36|3e|f0|f2|f3)$/) i++  # the 8086 prefixes
      op = bytes[i]
      bad = op ~ /^(0f|6[0-9a-f]|c0|c1|c8|c9)$/  # two-byte opcodes, 32-bit prefixes, 186 forms
      if (bad) { print "not an 8086 instruction in " range ": " $0; failed = 1 }
    }
    END { exit failed }'
}

check_range pell_start pell_start_386
check_range pell_start_refusal pell_start_refusal_end
echo "start code: 8086 instructions until the 386 is known, and in the refusal"
