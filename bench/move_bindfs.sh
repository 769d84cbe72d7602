#!/usr/bin/env bash
# The move of 1,000 and of 5,000 zero-byte files with pellaxo on a local directory and on a
# bindfs (FUSE) view of one, with hyperfine. On FUSE the layer trusts no inotify-kept name index
# and asks the file system for every name, so this is the price of that; and the cost per file
# at 5,000 files against that at 1,000 shows whether that price grows with the directory.
# Usage: bench/move_bindfs.sh [build-dir]   (as root, with bindfs installed)
#   RUNS (default 5) and RUNS_5000 (default 3) set the timed runs per command, after one warm-up.
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
view=$(mktemp -d)
tools=$(mktemp -d)
cleanup() {
  umount "$view" 2>/dev/null || true
  rm -rf "$work" "$tools"
  rmdir "$view"
}
trap cleanup EXIT
mkdir -p "$work/src" "$work/dest"
bindfs --no-allow-other "$work" "$view"

# Fills SRC with N zero-byte files and empties DEST, beneath the view: hyperfine's --prepare.
cat >"$tools/prepare" <<'PREP'
#!/bin/sh
rm -rf "$1/src" "$1/dest"; mkdir -p "$1/src" "$1/dest"
cd "$1/src" && seq -f "F%05g.DAT" 1 "$2" | xargs touch
PREP
chmod +x "$tools/prepare"

for files in 1000 5000; do
  runs=${RUNS:-5}
  [ "$files" = 5000 ] && runs=${RUNS_5000:-3}
  hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$tools/result.$files.json" \
    --prepare "$tools/prepare $work $files" \
    -n local "cd $work/dest && $build/pellaxo $work/src > /dev/null" \
    -n bindfs "cd $view/dest && $build/pellaxo $view/src > /dev/null" >&2
done
python3 - "$tools" <<'PY'
import json, sys
means = {}
for files in (1000, 5000):
    local, fuse = (r["mean"] for r in json.load(open(f"{sys.argv[1]}/result.{files}.json"))["results"])
    means[files] = (local, fuse)
    print(f"{files:,} files: local {local:.3f} s, through bindfs {fuse:.3f} s ({fuse/local:.1f}x)")
for where, index in (("local", 0), ("through bindfs", 1)):
    one, five = means[1000][index] / 1000, means[5000][index] / 5000
    print(f"per file {where}: {five * 1e3:.2f} ms at 5,000 against {one * 1e3:.2f} ms at 1,000 "
          f"({five / one:.2f}x)")
PY
