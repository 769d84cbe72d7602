#!/usr/bin/env bash
# Whole-run benchmarks of the move, with hyperfine:
#  1. moving 1,000 zero-byte files with pellaxo and pelluxo, side by side with
#     `find SRC -maxdepth 1 -type f -empty -exec mv {} DEST \;` on the same files;
#  1b. the cost per file at 10,000 files against that at 1,000;
#  3. the peak memory (maximum resident set) of a 10,000-file run against a 0-file run.
# Usage: bench/move_files.sh [build-dir]   (a Release build gives the figures of the README)
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/dest"

# Fills SRC with N zero-byte files and empties DEST: hyperfine's --prepare for every run.
cat >"$work/prepare" <<'PREP'
#!/bin/sh
rm -rf "$1/src" "$1/dest"; mkdir -p "$1/src" "$1/dest"
cd "$1/src" && seq -f "F%05g.DAT" 1 "$2" | xargs touch
PREP
chmod +x "$work/prepare"

run_case() {  # name, files, command...
  local files=$1; shift
  hyperfine --style basic --warmup 1 --runs "${RUNS:-5}" --export-json "$work/result.json" \
    --prepare "$work/prepare $work $files" "$@" >&2
  python3 - "$work/result.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(f'{r["mean"]:.4f}')
PY
}

cd "$work/dest"
echo "== 1,000 files" >&2
read -r t_axo t_uxo t_find < <(run_case 1000 \
  "cd $work/dest && $build/pellaxo $work/src > /dev/null" \
  "cd $work/dest && $build/pelluxo $work/src > /dev/null" \
  "find $work/src -maxdepth 1 -type f -empty -exec mv {} $work/dest \\;" | paste -sd' ')
echo "== 10,000 files" >&2
read -r t_axo10 < <(RUNS=3 run_case 10000 "cd $work/dest && $build/pellaxo $work/src > /dev/null")

peak() {  # files -> maximum resident set in KiB of one pellaxo run
  "$work/prepare" "$work" "$1"
  (cd "$work/dest" && /usr/bin/time -f '%M' "$build/pellaxo" "$work/src" 2>&1 >/dev/null | tail -1)
}
m0=$(peak 0)
m10=$(peak 10000)

python3 - "$t_axo" "$t_uxo" "$t_find" "$t_axo10" "$m0" "$m10" <<'PY'
import sys
axo, uxo, find, axo10, m0, m10 = map(float, sys.argv[1:])
print(f"1,000 files: pellaxo {axo:.3f} s, pelluxo {uxo:.3f} s, find -exec mv {find:.3f} s")
print(f"  ratio pellaxo/find {axo/find:.2f}, pelluxo/find {uxo/find:.2f} (target <= 0.5)")
print(f"10,000 files: pellaxo {axo10:.3f} s; per file {axo10/10000*1e3:.3f} ms against "
      f"{axo/1000*1e3:.3f} ms at 1,000: {axo10/10000/(axo/1000):.2f}x (target <= 1.3)")
print(f"peak memory: 0 files {m0/1024:.1f} MiB, 10,000 files {m10/1024:.1f} MiB, "
      f"difference {(m10-m0)/1024:.2f} MiB (target <= 2)")
PY
