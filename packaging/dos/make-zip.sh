#!/usr/bin/env bash
# Makes the ZIP that DOS users take away, laid out as a FreeDOS package so that its
# package tools and a plain unzip both serve:
#
#   APPINFO/PELLAXO.LSM     the Begin3 ... End description
#   BIN/PELLAXO.EXE  BIN/PELLUXO.EXE  BIN/PELLCMD.COM  BIN/PELLNDOS.COM
#   DOC/PELLAXO/README.TXT  DOC/PELLAXO/LICENSE.TXT (the Expat license of packaging/copyright)
#
#   make-zip.sh version entered-date dos-build-dir output.zip
#
# The text files get CR LF line ends. Every name is an 8.3 name, and there is no
# COMMAND.COM in it: a FreeDOS package unzips into the system's own directories, and a
# stand-in of that name would replace the system's shell.
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: $0 version entered-date dos-build-dir output.zip" >&2; exit 2; }
version=$1
date=$2
build=$3
output=$4
here=$(cd "$(dirname "$0")" && pwd)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/APPINFO" "$stage/BIN" "$stage/DOC/PELLAXO"
for file in PELLAXO.EXE PELLUXO.EXE PELLCMD.COM PELLNDOS.COM; do
  [ -f "$build/$file" ] || { echo "$0: $build/$file is missing" >&2; exit 1; }
  cp "$build/$file" "$stage/BIN/$file"
done
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$date/" -e 's/$/\r/' "$here/PELLAXO.LSM.in" \
  > "$stage/APPINFO/PELLAXO.LSM"
sed -e 's/$/\r/' "$here/README.TXT" > "$stage/DOC/PELLAXO/README.TXT"
# The license asks that its notice travel with every copy.
{
  grep -m1 '^Copyright:' "$here/../copyright" | sed 's/^Copyright: */Copyright (c) /'
  echo
  # The text of the last "License: Expat" paragraph: its lines lose their leading blank, and a
  # lone full stop stands for an empty line.
  awk '/^License: Expat$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' \
    "$here/../copyright" | sed -e 's/^ //' -e 's/^\.$//'
} | sed -e 's/$/\r/' > "$stage/DOC/PELLAXO/LICENSE.TXT"

# The same inputs make the same ZIP: fixed times, no extra host attributes, fixed order.
find "$stage" -exec touch -d "$date 00:00:00" {} +
output_dir=$(cd "$(dirname "$output")" && pwd)
rm -f "$output"
(cd "$stage" && zip -q -X -D "$output_dir/$(basename "$output")" \
  APPINFO/PELLAXO.LSM BIN/PELLAXO.EXE BIN/PELLUXO.EXE BIN/PELLCMD.COM BIN/PELLNDOS.COM \
  DOC/PELLAXO/README.TXT DOC/PELLAXO/LICENSE.TXT)
