#!/usr/bin/env bash
# backend_files.sh sees what it is for: a tree whose headers are each answered by the files of
# their name passes; a service defined in another file of a back-end, one missing from a
# back-end, and one only a binding defines each fail it.
# Usage: backend_files_test.sh CHECK_SCRIPT
set -euo pipefail
check=${1:?usage: backend_files_test.sh CHECK_SCRIPT}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

plant() {
  rm -rf "$tree/platform"
  mkdir -p "$tree/platform/dos/host" "$tree/platform/dos/real"
  cat > "$tree/platform/dos/files.h" <<'HEADER'
#pragma once
namespace dos {
inline constexpr int kLimit = 3;
struct Answer {
  int value(int x);
};
DosResult<Handle> Open(std::string_view path,
                       OpenAccess access);
void ResetDisk();
}  // namespace dos
HEADER
  printf 'inline int Twice(int x) { return 2 * x; }\n' > "$tree/platform/dos/ascii.h"
  printf 'DosResult<Handle> host::Open(std::string_view path, OpenAccess access) {\n  return 0;\n}\nvoid host::ResetDisk() {\n  sync();\n}\n' \
    > "$tree/platform/dos/host/files.cpp"
  printf 'DosResult<Handle> Open(std::string_view path, OpenAccess access) {\n  return Call();\n}\n' \
    > "$tree/platform/dos/real/files.cpp"
  printf '_ZN3dos9ResetDiskEv:\n  int $0x21\n' > "$tree/platform/dos/real/files.S"
}

expect() {
  local want=$1 what=$2
  if bash "$check" "$tree" >/dev/null; then got=pass; else got=fail; fi
  if [[ $got != "$want" ]]; then
    echo "backend_files.sh should $want: $what" >&2
    exit 1
  fi
}

plant
expect pass "every service in the file of its header's name"
plant
mv "$tree/platform/dos/host/files.cpp" "$tree/platform/dos/host/other.cpp"
expect fail "the host's services in another file"
plant
printf 'DosResult<Handle> Open(std::string_view path, OpenAccess access);\n' \
  > "$tree/platform/dos/real/files.cpp"
expect fail "a real service declared but not defined"
plant
rm "$tree/platform/dos/real/files.S"
printf 'void ResetDisk() {}\n' > "$tree/platform/dos/bind_host.cpp"
expect fail "a service only a binding defines"
echo "backend_files.sh passes the tree it should and fails the three it should"
