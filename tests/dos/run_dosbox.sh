#!/usr/bin/env bash
# Runs a batch of DOS cases in one headless DOSBox start.
#
#   run_dosbox.sh [-t seconds] [-l log] [-d dir]... c-dir
#
# Mounts c-dir as drive C: and each -d dir as the next drive (D:, E:, ...), runs
# C:\RUN.BAT with C:\ current, and when the batch has come back writes C:\RUN.END. One
# DOSBox start costs about 0.7 s, so callers put many cases into one RUN.BAT, each case
# writing its own report files. Exit status: 0 when the batch ran to its end, 124 when
# DOSBox had to be stopped after the time limit (default 60 s), 1 when DOSBox ended
# without the batch coming back (a case that ended DOSBox, or DOSBox failing to start).
#
# DOSBox 0.74 and what makes it usable here:
# - It needs a video driver even with no display: SDL_VIDEODRIVER=dummy draws nowhere;
#   SDL_AUDIODRIVER=dummy together with [mixer] nosound and every sound device switched
#   off keeps it from opening ALSA (it still prints ALSA's complaints about a missing card
#   on a machine without one; they are harmless).
# - -conf with our own file only: HOME points at a scratch directory, so no
#   ~/.dosbox/dosbox-0.74-3.conf of the user's is read (and none is written).
# - [autoexec] is a batch file on drive Z: and echoes its lines unless told "@echo off";
#   "exit" as its last line, and -exit besides, end DOSBox when the batch is done.
# - [sdl] waitonerror=false: otherwise an error in DOSBox waits for a key at the console.
# - cycles=max: the emulated CPU runs as fast as the host core allows (each start is still
#   ~0.65 s, almost all of it DOSBox's own start-up, whatever the cycles or the core).
# - The emulated machine always has an FPU and, as root on Linux, keeps no read-only
#   attribute on the mounted directory: those conditions cannot be made here.
# - A mounted host directory is cached by DOSBox: files the host changes while DOSBox runs
#   may not be seen. Callers prepare every file before the start and look only after it.
# - Host names that are not valid 8.3 names are shown mangled (LONGNA~1); names in lower
#   case are shown in upper case, and files DOSBox creates get upper-case host names.
# - keyboardlayout=none: no keyboard layout is looked for (nor its code page files).
set -euo pipefail

limit=60
log=/dev/null
drives=()
while getopts "t:l:d:" option; do
  case $option in
    t) limit=$OPTARG ;;
    l) log=$OPTARG ;;
    d) drives+=("$OPTARG") ;;
    *) echo "usage: $0 [-t seconds] [-l log] [-d dir]... c-dir" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "usage: $0 [-t seconds] [-l log] [-d dir]... c-dir" >&2; exit 2; }
c_dir=$(cd "$1" && pwd)
[ -f "$c_dir/RUN.BAT" ] || { echo "$0: no RUN.BAT in $c_dir" >&2; exit 2; }
command -v dosbox >/dev/null || { echo "$0: dosbox is not installed" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rm -f "$c_dir/RUN.END"

mounts="mount c \"$c_dir\""
letters=(d e f g h)
for i in "${!drives[@]}"; do
  mounts+=$'\n'"mount ${letters[$i]} \"$(cd "${drives[$i]}" && pwd)\""
done

cat > "$scratch/dosbox.conf" <<CONF
[sdl]
fullscreen=false
output=surface
autolock=false
waitonerror=false
priority=normal,normal
[dosbox]
machine=svga_s3
memsize=16
[render]
frameskip=10
[cpu]
core=normal
cputype=auto
cycles=max
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=true
ems=false
umb=false
keyboardlayout=none
[ipx]
ipx=false
[autoexec]
@echo off
$mounts
c:
cd \\
call RUN.BAT
c:
cd \\
echo end> RUN.END
exit
CONF

status=0
HOME=$scratch SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout -k 5 "$limit" dosbox -conf "$scratch/dosbox.conf" -exit </dev/null >"$log" 2>&1 || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "$0: DOSBox stopped after $limit s" >&2
  exit 124
fi
[ -f "$c_dir/RUN.END" ] || { echo "$0: the batch did not come back (DOSBox status $status)" >&2; exit 1; }
