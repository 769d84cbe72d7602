/*
 * Splits DOS paths at the end of their directory part and rebuilds the piece after it.
 * DirectoryPartLength makes that cut for both DirPattern and RedirectionFile, which then judge the
 * last component alone, so a full stop or wildcard in a directory name does not count.
 */
#include "interpreter/dos_path.h"

#include "platform/dos/ascii.h"
namespace interp {
namespace {

constexpr size_t kNameLength = 8;
constexpr size_t kExtensionLength = 3;

// For blanks alone the search gives npos, and npos + 1 wraps to 0, which yields an empty text.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Letters of either case (DOS upper-cases them), digits, the punctuation DOS allows in names,
// and every byte from 80h on.
bool IsNameCharacter(char c) {
  if (static_cast<unsigned char>(c) >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// True for an empty part, so RedirectionFile tests for a missing name itself and lets a missing
// extension pass.
bool AllNameCharacters(std::string_view part) {
  for (char c : part) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

}  // namespace

size_t DirectoryPartLength(std::string_view path) {
  for (size_t end = path.size(); end > 0; --end) {
    if (dos::IsPathSeparator(path[end - 1])) return end;
  }
  return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

bool EndsInSeparator(std::string_view path) {
  return !path.empty() && dos::IsPathSeparator(path.back());
}

bool IsDriveOnly(std::string_view path) {
  return path.size() == 2 && path[1] == ':';
}

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

std::string DirPattern(std::string_view spec, bool is_directory) {
  std::string pattern(spec);
  // Tested before `is_directory`, so `SUB\` becomes `SUB\*.*` with a single separator.
  if (spec.empty() || EndsInSeparator(spec) || IsDriveOnly(spec)) return pattern + "*.*";
  if (is_directory) return pattern + "\\*.*";
  std::string_view last = spec.substr(DirectoryPartLength(spec));
  if (last.find('.') == std::string_view::npos && !HasWildcard(last)) pattern += ".*";
  return pattern;
}

std::optional<std::string> RedirectionFile(std::string_view target) {
  size_t directory_length = DirectoryPartLength(target);
  std::string_view last = target.substr(directory_length);
  std::string_view trimmed = WithoutTrailingBlanks(last);
  // Nothing to name, a step, or a wildcard: the DOS layer gives its own answer.
  if (trimmed.empty() || trimmed == "." || trimmed == ".." || HasWildcard(last)) {
    return std::string(target);
  }
  // The split is at the first full stop: `A.B.C` gives the extension `B.C`, whose own full stop is
  // no name character, so the text is refused below.
  size_t dot = last.find('.');
  std::string_view name = WithoutTrailingBlanks(last.substr(0, dot));
  std::string_view extension = dot == std::string_view::npos
                                   ? std::string_view()
                                   : WithoutTrailingBlanks(last.substr(dot + 1));
  if (name.empty() || !AllNameCharacters(name) || !AllNameCharacters(extension)) {
    return std::nullopt;
  }
  if (name.size() <= kNameLength && extension.size() <= kExtensionLength) {
    return std::string(target);
  }
  // `LONGFILENAME.TEXT` becomes `LONGFILE.TEX`; blanks before the full stop are dropped too.
  std::string cut(target.substr(0, directory_length));
  cut.append(name.substr(0, kNameLength));
  if (!extension.empty()) {
    cut.push_back('.');
    cut.append(extension.substr(0, kExtensionLength));
  }
  return cut;
}

}  // namespace interp
