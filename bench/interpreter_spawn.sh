#!/bin/sh
# What one interpreter start costs, against the least a static program can cost: the system
# starts the interpreter once per moved file, so this ratio is the per-file overhead we add.
#
#   bench/interpreter_spawn.sh [BUILD_DIR] [RUNS]
#
# Spawns `command.com /C DEL NOSUCH.FIL` in an empty temporary directory and a statically linked
# C++ program that does nothing, RUNS times each (hyperfine when installed, else a timed loop),
# and prints the ratio of the two mean times. Target: at most 1.3.
set -eu

build_dir=${1:-build}
runs=${2:-500}
interpreter=$(cd "$build_dir" && pwd)/command.com
[ -x "$interpreter" ] || { echo "no $interpreter; build the pell_interpreter target first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"
echo 'int main() { return 0; }' > "$work/nothing.cpp"
g++ -O2 -static -o "$work/nothing" "$work/nothing.cpp"
cd "$work/empty"

# Mean wall time of one start, in nanoseconds, over $runs starts.
mean_ns() {
  start=$(date +%s%N)
  i=0
  while [ "$i" -lt "$runs" ]; do
    "$@" > /dev/null
    i=$((i + 1))
  done
  end=$(date +%s%N)
  echo $(((end - start) / runs))
}

if command -v hyperfine > /dev/null 2>&1; then
  hyperfine -N --warmup 20 --runs "$runs" --export-json "$work/times.json" \
    "$work/nothing" "$interpreter /C DEL NOSUCH.FIL"
  baseline=$(sed -n 's/.*"mean": *\([0-9.e+-]*\).*/\1/p' "$work/times.json" | sed -n 1p)
  measured=$(sed -n 's/.*"mean": *\([0-9.e+-]*\).*/\1/p' "$work/times.json" | sed -n 2p)
else
  mean_ns "$work/nothing" > /dev/null  # warm the caches
  baseline=$(mean_ns "$work/nothing")
  measured=$(mean_ns "$interpreter" /C DEL NOSUCH.FIL)
  echo "static no-op program:          $((baseline / 1000)) us per start"
  echo "command.com /C DEL NOSUCH.FIL: $((measured / 1000)) us per start"
fi
awk -v m="$measured" -v b="$baseline" 'BEGIN { printf "ratio: %.2f (target <= 1.3)\n", m / b }'
