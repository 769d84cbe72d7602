#!/bin/sh
# The scripted DOS is for test programs only: no file outside platform/dos/scripted/ and tests/
# includes it, so that neither the host DOS nor a shipped program can depend on a test's rules.
# Usage: scripted_includes.sh SOURCE_DIRECTORY
root=${1:?usage: scripted_includes.sh SOURCE_DIRECTORY}
cd "$root" || exit 2
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.S')
else
  files=$(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.S' \) -print |
          sed 's|^\./||')
fi
offenders=$(printf '%s\n' "$files" | grep -v -e '^platform/dos/scripted/' -e '^tests/' |
            while read -r file; do
              [ -f "$file" ] && grep -l '#include "platform/dos/scripted/' "$file"
            done)
if [ -n "$offenders" ]; then
  echo "outside platform/dos/scripted/ and tests/, these include the scripted DOS:"
  printf '  %s\n' $offenders
  exit 1
fi
