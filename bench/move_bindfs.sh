#!/usr/bin/env bash
# The move of 1,000 zero-byte files with pellaxo on a local directory and on a bindfs (FUSE)
# view of one, with hyperfine. On FUSE the layer trusts no inotify-kept name index and asks the
# file system for every name, so this is the price of that.
# Usage: bench/move_bindfs.sh [build-dir]   (as root, with bindfs installed)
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

hyperfine --style basic --warmup 1 --runs "${RUNS:-5}" --export-json "$tools/result.json" \
  --prepare "$tools/prepare $work 1000" \
  -n local "cd $work/dest && $build/pellaxo $work/src > /dev/null" \
  -n bindfs "cd $view/dest && $build/pellaxo $view/src > /dev/null" >&2
python3 - "$tools/result.json" <<'PY'
import json, sys
local, fuse = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
print(f"1,000 files: local {local:.3f} s, through bindfs {fuse:.3f} s ({fuse/local:.1f}x)")
PY
