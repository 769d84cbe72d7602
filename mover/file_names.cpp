#include "mover/file_names.h"

#include "failure/error_numbers.h"
#include "platform/dos/ascii.h"

namespace pell {
namespace {

constexpr size_t kNameCharacters = 8;
constexpr size_t kExtensionCharacters = 3;
constexpr size_t kDevicePrefixLength = 4;
constexpr char kDot = '.';
constexpr std::string_view kDevicePrefixes[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                "LPT1", "LPT2", "LPT3", "PIPE"};

// Control characters and " + , : ; < = > [ ] |.
bool IsRefused(char c) {
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
      return true;
    default:
      return static_cast<unsigned char>(c) < 0x20;
  }
}

bool NamesDevice(std::string_view name) {
  if (name.size() <= kDevicePrefixLength || name[kDevicePrefixLength] != ':') return false;
  std::string prefix;
  for (char c : name.substr(0, kDevicePrefixLength)) prefix.push_back(dos::ToUpperAscii(c));
  for (std::string_view device : kDevicePrefixes) {
    if (prefix == device) return true;
  }
  return false;
}

// A collected name names one file in the current directory, and nothing else: a separator, a
// drive or a name of full stops only ("..\\MARK", "/ETC/X", "C:X", "..", "...") would reach
// another directory, so a listing that holds one (a foreign interpreter's, or a forged header
// line) can never have a file made or deleted outside the current directory and the source.
bool IsOneName(std::string_view name) {
  bool dots_only = true;
  for (char c : name) {
    if (dos::IsPathSeparator(c) || c == ':') return false;
    if (c != kDot) dots_only = false;
  }
  return !dots_only;
}

bool IsWildcard(char c) {
  return c == '*' || c == '?';
}

// The current directory as DOS reports it ("TMP\SRC"), each part after a backslash; false when
// it holds a wildcard.
bool AppendDirectory(std::string& path, std::string_view directory) {
  for (char c : directory) {
    if (IsWildcard(c)) return false;
  }
  size_t start = 0;
  while (start < directory.size()) {
    size_t end = directory.find('\\', start);
    if (end == std::string_view::npos) end = directory.size();
    if (end > start) {
      path.push_back('\\');
      path.append(directory.data() + start, end - start);
    }
    start = end + 1;
  }
  return true;
}

// Appends the name the 8.3 way, in capitals, after a backslash: one full stop, at most three
// extension characters (more are dropped without notice), a ninth name character starts the
// extension. False when the name is refused: a refused character anywhere, a wildcard that is
// kept, a second full stop, or a name that starts with one.
bool AppendName(std::string& path, std::string_view name) {
  if (name[0] == kDot) return false;
  char part[1 + kNameCharacters + 1 + kExtensionCharacters] = {'\\'};
  size_t length = 1;
  bool has_dot = false;
  size_t name_length = 0;
  size_t extension_length = 0;
  for (char c : name) {
    c = dos::ToUpperAscii(c);
    // Most characters are letters or digits: neither refused nor wildcards.
    const bool letter_or_digit = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit && IsRefused(c)) return false;
    if (c == kDot) {
      if (has_dot) return false;
      has_dot = true;
    } else if (has_dot) {
      if (extension_length == kExtensionCharacters) continue;
      ++extension_length;
    } else if (name_length == kNameCharacters) {
      part[length++] = kDot;
      has_dot = true;
      extension_length = 1;
    } else {
      ++name_length;
    }
    if (!letter_or_digit && IsWildcard(c)) return false;
    part[length++] = c;
  }
  path.append(part, length);
  return true;
}

}  // namespace

std::variant<std::string, ErrorNumber> CompleteFileName(std::string_view name, char current_drive,
                                                        const CurrentDirectoryOf& directory_of) {
  if (name.empty()) return ErrorNumber::BadFileNameOrNumber;
  if (NamesDevice(name)) return ErrorNumber::DeviceUnavailable;
  if (!IsOneName(name)) return ErrorNumber::BadFileName;

  std::optional<std::string> directory = directory_of(current_drive);
  if (!directory) return ErrorNumber::DeviceUnavailable;
  // "C:", the directory's parts and the name, each after a backslash: one string, its room taken
  // once.
  std::string path{current_drive, ':'};
  // The backslash before the directory's first part, and the one before the name.
  path.reserve(path.size() + 1 + directory->size() + 1 + kNameCharacters + 1 +
               kExtensionCharacters);
  if (!AppendDirectory(path, *directory) || !AppendName(path, name)) {
    return ErrorNumber::BadFileName;
  }
  if (path.size() > kMaxFullPath) return ErrorNumber::BadFileName;
  return path;
}

}  // namespace pell
