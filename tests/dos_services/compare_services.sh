#!/usr/bin/env bash
# The DOS services of the host DOS and of the real DOS, held together: the service probe runs in
# one prepared tree on Linux and in a copy of it under DOSBox, and the two reports must be equal
# byte for byte. In the same DOSBox start the trap probe enters the interrupt entries of the
# real DOS back-end by hand (DOSBox raises no critical error by itself), and says what the
# program's handlers saw.
#   tests/dos_services/compare_services.sh BUILD_DIR DOS_BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
dos_build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_tree() {
  mkdir -p "$1/SUB"
  : > "$1/EMPTY.TXT"
  printf hello > "$1/HELLO.TXT"
  : > "$1/SUB/IN.TXT"
}

make_tree "$work/linux"
(cd "$work/linux" && "$build/tests/service_probe" > "$work/linux.txt")

make_tree "$work/dos"
cp "$dos_build/PROBE.EXE" "$dos_build/TRAPS.EXE" "$work/dos/"
# DOSBox 0.74 headless: no sound, as fast as the host allows; the report goes to a file of the
# mounted drive, which is then taken out of the tree before anything compares it.
cat > "$work/dosbox.conf" <<CONF
[sdl]
output=surface
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[sblaster]
sbtype=none
[speaker]
pcspeaker=false
[autoexec]
mount c "$work/dos"
c:
PROBE > REPORT.OUT
TRAPS > TRAPS.OUT
TRAPS S > TRAPS2.OUT
exit
CONF
SDL_VIDEODRIVER=dummy timeout 60 dosbox -conf "$work/dosbox.conf" -exit >/dev/null 2>&1
if ! diff -u --label linux --label dos "$work/linux.txt" "$work/dos/REPORT.OUT"; then
  echo "The real DOS answers the services otherwise than the host DOS (diff above)."
  exit 1
fi
echo "service probe: host DOS and real DOS agree ($(wc -l < "$work/linux.txt") lines)"

# The int 24h entry records DOS's registers and answers Fail (03) where AH allows it, else
# Ignore (00) where allowed, else Abort (02) with the vectors written back; the handler runs
# once, after the next DOS call; a division by zero reaches the divide-error handler.
printf '%s\r\n' "int 24h answered 03" "handler: type 89 code 09 attributes 8004" \
  "int 24h answered 00" "handler: type A1 code 09 attributes 8004" \
  "int 24h answered 03" "handler: type B9 code 09 attributes 8004" \
  "int 24h answered 02, vectors as before: 24h yes, F1h yes" \
  "divide error reached the program's handler" > "$work/traps.expected"
if ! diff -u --label expected --label dos "$work/traps.expected" "$work/dos/TRAPS.OUT"; then
  echo "The interrupt entries of the real DOS back-end misbehave (diff above)."
  exit 1
fi
# A divide error met on another stack than the program's.
printf '%s\r\n' "divide error reached the program's handler" > "$work/traps2.expected"
if ! diff -u --label expected --label dos "$work/traps2.expected" "$work/dos/TRAPS2.OUT"; then
  echo "A divide error on another stack does not reach the program's handler (diff above)."
  exit 1
fi
echo "trap probe: critical-error and divide-error entries reach the program's handlers"
