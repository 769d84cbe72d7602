#!/usr/bin/env bash
# Whole-run benchmarks of the move, with hyperfine, side by side in one run:
#  1. moving 1,000 and 10,000 zero-byte files with pellaxo and pelluxo, against
#     `find SRC -maxdepth 1 -type f -empty -exec mv {} DEST \;` on the same files (medians);
#  2. each program's cost per file at 10,000 files against that at 1,000;
#  3. the peak memory (maximum resident set) of a 10,000-file pellaxo run against a 0-file run.
# Usage: bench/move_files.sh [build-dir]   (a Release build gives the figures of the README)
#   ROUNDS (default 7) and ROUNDS_10000 (default 3) set the timed runs per command.
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/dest"

# Fills SRC with N zero-byte files and empties DEST: hyperfine's --prepare for every run.
cat >"$work/prepare" <<'PREP'
#!/bin/sh
rm -rf "$1/src" "$1/dest"; mkdir -p "$1/src" "$1/dest"
cd "$1/src" && seq -f "F%05g.DAT" 1 "$2" | xargs -r touch
PREP
chmod +x "$work/prepare"

# Rounds of the three commands in turn, each run on freshly made files, so that a change in the
# machine's load meets every command alike: the medians are over the rounds.
run_case() {  # files, rounds -> medians of pellaxo, pelluxo, find (seconds), one line
  local files=$1 rounds=$2
  echo "== $files files, $rounds rounds" >&2
  for round in $(seq "$rounds"); do
    hyperfine --style none --runs 1 --export-json "$work/result.$files.$round.json" \
      --prepare "$work/prepare $work $files" \
      "cd $work/dest && $build/pellaxo $work/src > /dev/null" \
      "cd $work/dest && $build/pelluxo $work/src > /dev/null" \
      "find $work/src -maxdepth 1 -type f -empty -exec mv {} $work/dest \\;"
  done
  python3 - "$work" "$files" "$rounds" <<'PY'
import json, statistics, sys
work, files, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
times = [[], [], []]
for round in range(1, rounds + 1):
    for pooled, result in zip(times, json.load(open(f"{work}/result.{files}.{round}.json"))["results"]):
        pooled.extend(result["times"])
print(" ".join(f"{statistics.median(pooled):.4f}" for pooled in times))
PY
}

cd "$work"
read -r axo1 uxo1 find1 < <(run_case 1000 "${ROUNDS:-7}")
read -r axo10 uxo10 find10 < <(run_case 10000 "${ROUNDS_10000:-3}")

peak() {  # files -> maximum resident set in KiB of one pellaxo run
  "$work/prepare" "$work" "$1"
  (cd "$work/dest" && /usr/bin/time -f '%M' "$build/pellaxo" "$work/src" 2>&1 >/dev/null | tail -1)
}
m0=$(peak 0)
m10=$(peak 10000)

python3 - "$axo1" "$uxo1" "$find1" "$axo10" "$uxo10" "$find10" "$m0" "$m10" <<'PY'
import sys
axo1, uxo1, find1, axo10, uxo10, find10, m0, m10 = map(float, sys.argv[1:])
for files, axo, uxo, find in ((1000, axo1, uxo1, find1), (10000, axo10, uxo10, find10)):
    print(f"{files:,} files (medians): pellaxo {axo:.3f} s, pelluxo {uxo:.3f} s, "
          f"find -exec mv {find:.3f} s")
    print(f"  ratio pellaxo/find {axo/find:.2f}, pelluxo/find {uxo/find:.2f} (target <= 0.30)")
for name, one, ten in (("pellaxo", axo1, axo10), ("pelluxo", uxo1, uxo10)):
    print(f"{name} per file: {ten/10000*1e3:.3f} ms at 10,000 against {one/1000*1e3:.3f} ms at "
          f"1,000: {ten/10000/(one/1000):.2f}x (target <= 1.3)")
print(f"find -exec mv per file: {find10/10000*1e3:.3f} ms at 10,000, {find1/1000*1e3:.3f} ms at 1,000")
print(f"peak memory: 0 files {m0/1024:.1f} MiB, 10,000 files {m10/1024:.1f} MiB, "
      f"difference {(m10-m0)/1024:.2f} MiB (target <= 2)")
PY
