// ASCII case and the path separators, as every DOS name rule uses them: only a-z and A-Z change
// case; other bytes, those from 80h on included, stay as they are.
#pragma once

namespace dos {

constexpr char ToUpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char ToLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// DOS takes both `\` and `/` between the parts of a path.
constexpr bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace dos
