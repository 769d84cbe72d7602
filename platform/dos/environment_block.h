// The environment block as DOS lays it out: entries "NAME=value", each ended by a NUL, and an
// empty entry after the last. Pure text, the same on every DOS.
#pragma once

#include <optional>
#include <string_view>

namespace dos {

// The entry that names the command interpreter, compared byte for byte: "comspec=" is another
// variable.
inline constexpr std::string_view kComspecEntry = "COMSPEC=";

// The first entry, in block order, for which `wanted(entry)` is true; an entry is given without
// its NUL. The walk ends at the empty entry, or at the end of the text when that is missing.
template <typename Wanted>
std::optional<std::string_view> FindEnvironmentEntry(std::string_view block, Wanted wanted) {
  size_t start = 0;
  while (start < block.size() && block[start] != '\0') {
    size_t end = block.find('\0', start);
    if (end == std::string_view::npos) end = block.size();
    std::string_view entry = block.substr(start, end - start);
    if (wanted(entry)) return entry;
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace dos
