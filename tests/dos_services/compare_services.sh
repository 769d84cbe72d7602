#!/usr/bin/env bash
# The DOS services of the host DOS and of the real DOS, held together: the service probe runs in
# one prepared tree on Linux and in a copy of it under DOSBox, and the two reports must be equal
# byte for byte.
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
cp "$dos_build/PROBE.EXE" "$work/dos/"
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
exit
CONF
SDL_VIDEODRIVER=dummy timeout 60 dosbox -conf "$work/dosbox.conf" -exit >/dev/null 2>&1
if ! diff -u --label linux --label dos "$work/linux.txt" "$work/dos/REPORT.OUT"; then
  echo "The real DOS answers the services otherwise than the host DOS (diff above)."
  exit 1
fi
echo "service probe: host DOS and real DOS agree ($(wc -l < "$work/linux.txt") lines)"
