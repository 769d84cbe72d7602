#!/bin/sh
# No function in platform/ and mover/ is longer than 60 lines, from the line that opens its body
# to the one that closes it: one that grows past that is split into steps with names.
# Usage: function_length.sh SOURCE_DIRECTORY [LIMIT]
root=${1:?usage: function_length.sh SOURCE_DIRECTORY [LIMIT]}
limit=${2:-60}
cd "$root" || exit 2
files=$(find platform mover -name '*.cpp' -o -name '*.h' | sort)
# Braces are counted outside comments, strings and character literals; namespace braces do not
# count. A body opens at depth 0 on a line ending in `{` that holds a `)` (a function's
# signature, a constructor's initializers); type definitions and initializers hold none.
awk -v limit="$limit" '
  FNR == 1 { depth = 0; in_comment = 0; start = 0; open_blocks = 0 }
  {
    line = $0
    if (in_comment) {
      if (index(line, "*/") == 0) next
      line = substr(line, index(line, "*/") + 2); in_comment = 0
    }
    gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
    gsub(/'"'"'([^'"'"'\\]|\\.)*'"'"'/, "0", line)
    sub(/\/\/.*/, "", line)
    while (match(line, /\/\*/)) {
      rest = substr(line, RSTART + 2)
      if (index(rest, "*/") == 0) { line = substr(line, 1, RSTART - 1); in_comment = 1; break }
      line = substr(line, 1, RSTART - 1) " " substr(rest, index(rest, "*/") + 2)
    }
    # A namespace or extern "C" block is no body: its braces are left out of the depth.
    if (line ~ /^(namespace[ \t]*[A-Za-z_:]*|extern[ \t]*"")[ \t]*\{[ \t]*$/) {
      blocks[++open_blocks] = depth; next
    }
    if (line ~ /^}[ \t]*$/ && open_blocks > 0 && depth == blocks[open_blocks]) {
      open_blocks--; next
    }
    opens = gsub(/\{/, "{", line); closes = gsub(/\}/, "}", line)
    if (depth == 0 && opens > closes && line ~ /\)[^;]*\{[ \t]*$/) { start = FNR }
    depth += opens - closes
    if (depth == 0 && start) {
      length_lines = FNR - start + 1
      if (length_lines > limit) {
        printf "%s:%d: a function of %d lines (at most %d)\n", FILENAME, start, length_lines, limit
        found = 1
      }
      start = 0
    }
  }
  END { exit found ? 1 : 0 }
' $files
