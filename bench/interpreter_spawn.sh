#!/usr/bin/env bash
# What one interpreter start costs, against the least any program can cost: the system starts
# the interpreter once per moved file, so this ratio is the per-file overhead we add.
#
#   bench/interpreter_spawn.sh [BUILD_DIR] [RUNS]
#
# In one hyperfine run, in an empty temporary directory:
#   - a static no-op written in assembly (x86-64: `_start` makes the exit system call): the
#     floor, what the kernel's process start and end cost;
#   - static no-op C programs on glibc and, when musl-gcc is installed, on musl: what each C
#     library's start-up adds;
#   - `command.com /C DEL NOSUCH.FIL` as the programs start it (COMSPEC names it);
#   - the same started by hand, without COMSPEC, so that it finds its own directory.
# Prints the medians and their ratios to the floor. Target for the start by the programs: <= 1.3.
set -euo pipefail

build_dir=${1:-build}
runs=${2:-2000}
interpreter=$(cd "$build_dir" && pwd)/command.com
[ -x "$interpreter" ] || { echo "no $interpreter; build the pell_interpreter target first" >&2; exit 1; }
command -v hyperfine > /dev/null || { echo "hyperfine is needed" >&2; exit 1; }
[ "$(uname -m)" = x86_64 ] || { echo "the assembly no-op is written for x86-64" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"

cat > "$work/noop.s" <<'ASM'
	.globl	_start
	.text
_start:
	mov	$60, %eax	# exit(0)
	xor	%edi, %edi
	syscall
ASM
gcc -nostdlib -static -o "$work/noop-asm" "$work/noop.s"
echo 'int main(void) { return 0; }' > "$work/noop.c"
gcc -O2 -static -o "$work/noop-glibc" "$work/noop.c"
commands=("$work/noop-asm" "$work/noop-glibc")
if command -v musl-gcc > /dev/null; then
  musl-gcc -O2 -static -o "$work/noop-musl" "$work/noop.c"
  commands+=("$work/noop-musl")
fi
# The programs hand the interpreter a COMSPEC in DOS form naming it; the start by hand has none.
comspec="C:$(printf '%s' "$interpreter" | tr / '\\')"
commands+=("$interpreter /C DEL NOSUCH.FIL")

cd "$work/empty"
COMSPEC=$comspec hyperfine -N --style basic --warmup 50 --runs "$runs" \
  --export-json "$work/started.json" "${commands[@]}" >&2
env -u COMSPEC hyperfine -N --style basic --warmup 50 --runs "$runs" \
  --export-json "$work/by_hand.json" "$work/noop-asm" "$interpreter /C DEL NOSUCH.FIL" >&2

python3 - "$work/started.json" "$work/by_hand.json" <<'PY'
import json, os, sys
started = json.load(open(sys.argv[1]))["results"]
by_hand = json.load(open(sys.argv[2]))["results"]
names = ["static no-op, assembly", "static no-op, glibc"]
if len(started) == 4:
    names.append("static no-op, musl")
names.append("command.com /C DEL NOSUCH.FIL, as the programs start it (COMSPEC set)")
floor = started[0]["median"]
for name, result in zip(names, started):
    print(f"{name:70s} {result['median'] * 1e6:7.1f} us  {result['median'] / floor:.2f}x")
hand_floor = by_hand[0]["median"]
print(f"{'command.com /C DEL NOSUCH.FIL, by hand (no COMSPEC)':70s} "
      f"{by_hand[1]['median'] * 1e6:7.1f} us  {by_hand[1]['median'] / hand_floor:.2f}x "
      f"(floor {hand_floor * 1e6:.1f} us in its own run)")
ratio = started[-1]["median"] / floor
print(f"ratio, interpreter as the programs start it / assembly no-op: {ratio:.2f} (target <= 1.3)")
PY
