#include "interpreter/dos_path.h"

namespace interp {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

size_t DirectoryPartLength(std::string_view path) {
  size_t separator = path.find_last_of("\\/");
  if (separator != std::string_view::npos) return separator + 1;
  return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

bool EndsInSeparator(std::string_view path) {
  return !path.empty() && IsSeparator(path.back());
}

bool IsDriveOnly(std::string_view path) {
  return path.size() == 2 && path[1] == ':';
}

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

std::string DirPattern(std::string_view spec, bool is_directory) {
  std::string pattern(spec);
  if (spec.empty() || EndsInSeparator(spec) || IsDriveOnly(spec)) return pattern + "*.*";
  if (is_directory) return pattern + "\\*.*";
  std::string_view last = spec.substr(DirectoryPartLength(spec));
  if (last.find('.') == std::string_view::npos && !HasWildcard(last)) pattern += ".*";
  return pattern;
}

}  // namespace interp
