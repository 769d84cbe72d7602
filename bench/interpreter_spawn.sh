#!/usr/bin/env bash
# What one interpreter start costs, against the least any program can cost: the system starts
# the interpreter once per moved file, so this ratio is the per-file overhead we add.
#
#   bench/interpreter_spawn.sh [BUILD_DIR] [RUNS]
#
# Side by side, in an empty temporary directory:
#   - a static no-op written in assembly (x86-64: `_start` makes the exit system call): the
#     floor, what the kernel's process start and end cost;
#   - static no-op C programs on glibc and, when musl-gcc is installed, on musl: what each C
#     library's start-up adds;
#   - `command.com /C DEL NOSUCH.FIL` as the programs start it (COMSPEC names it);
#   - the same started by hand, without COMSPEC, so that it finds its own directory.
# Prints the medians and their ratios to the floor. Target for the start by the programs: <= 1.3.
# RUNS (default 2000) starts of each command are spread over 10 rounds of all commands in turn.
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
	.section .note.GNU-stack,"",@progbits	# no executable stack
ASM
gcc -nostdlib -static -o "$work/noop-asm" "$work/noop.s"
echo 'int main(void) { return 0; }' > "$work/noop.c"
gcc -O2 -static -o "$work/noop-glibc" "$work/noop.c"
# The first command of a hyperfine run varies most here: the floor is never first.
commands=("$work/noop-glibc" "$work/noop-asm")
if command -v musl-gcc > /dev/null; then
  musl-gcc -O2 -static -o "$work/noop-musl" "$work/noop.c"
  commands+=("$work/noop-musl")
fi
# The programs hand the interpreter a COMSPEC in DOS form naming it; the start by hand has none.
comspec="C:$(printf '%s' "$interpreter" | tr / '\\')"
commands+=("$interpreter /C DEL NOSUCH.FIL")

# Rounds of all commands in turn, so that a change in the machine's load meets every command
# alike; the medians are over every start of every round.
rounds=10
per_round=$(( (runs + rounds - 1) / rounds ))
cd "$work/empty"
for round in $(seq "$rounds"); do
  COMSPEC=$comspec hyperfine -N --style none --warmup 20 --runs "$per_round" \
    --export-json "$work/started.$round.json" "${commands[@]}"
  env -u COMSPEC hyperfine -N --style none --warmup 20 --runs "$per_round" \
    --export-json "$work/by_hand.$round.json" "$work/noop-glibc" "$work/noop-asm" \
    "$interpreter /C DEL NOSUCH.FIL"
done

python3 - "$work" "$rounds" "$(command -v musl-gcc || true)" <<'PY'
import json, statistics, sys
work, rounds, musl = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def medians(kind):
    times = None
    for round in range(1, rounds + 1):
        results = json.load(open(f"{work}/{kind}.{round}.json"))["results"]
        times = times or [[] for _ in results]
        for pooled, result in zip(times, results):
            pooled.extend(result["times"])
    return [statistics.median(pooled) for pooled in times]
started, by_hand = medians("started"), medians("by_hand")
names = ["static no-op, glibc", "static no-op, assembly"]
if musl:
    names.append("static no-op, musl")
names.append("command.com /C DEL NOSUCH.FIL, as the programs start it (COMSPEC set)")
floor = started[1]
for name, median in sorted(zip(names, started), key=lambda pair: pair[1]):
    print(f"{name:70s} {median * 1e6:7.1f} us  {median / floor:.2f}x")
print(f"{'command.com /C DEL NOSUCH.FIL, by hand (no COMSPEC)':70s} {by_hand[2] * 1e6:7.1f} us  "
      f"{by_hand[2] / by_hand[1]:.2f}x (against the no-op of the same rounds)")
print(f"ratio, interpreter as the programs start it / assembly no-op: {started[-1] / floor:.2f} "
      f"(target <= 1.3)")
PY
