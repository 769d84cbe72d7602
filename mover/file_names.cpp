#include "mover/file_names.h"

#include <vector>

#include "failure/error_numbers.h"
#include "platform/dos/ascii.h"

namespace pell {
namespace {

constexpr size_t kNameCharacters = 8;
constexpr size_t kExtensionCharacters = 3;
constexpr size_t kDevicePrefixLength = 4;
constexpr char kDot = '.';
constexpr std::string_view kRefusedCharacters = "\"+,:;<=>[]|";
constexpr std::string_view kDevicePrefixes[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                "LPT1", "LPT2", "LPT3", "PIPE"};

bool IsRefused(char c) {
  return static_cast<unsigned char>(c) < 0x20 || kRefusedCharacters.find(c) != std::string_view::npos;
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

// One directory part of the path, with the separator written before it.
struct Part {
  char separator = '\\';
  std::string text;
};

// A part under way: the 8+3 form is made while the characters come.
struct PartBuilder {
  std::string text;
  bool has_dot = false;
  size_t extension_length = 0;
};

// Adds one character to a part the 8.3 way: one full stop, at most three extension characters
// (more are dropped), a ninth name character starts the extension; false when the part is
// refused (a second full stop, or a part starting with one that is not "." or "..").
bool AddToPart(PartBuilder& part, char c) {
  if (c == kDot) {
    // A part that starts with a full stop may only be "." or "..".
    if (part.has_dot && !(part.text == ".")) return false;
    if (!part.text.empty() && part.text != ".") part.has_dot = true;
    part.text.push_back(c);
    return true;
  }
  if (!part.text.empty() && part.text[0] == kDot) return false;
  if (part.has_dot) {
    // Extension characters past the third are dropped without notice.
    if (part.extension_length < kExtensionCharacters) {
      part.text.push_back(c);
      ++part.extension_length;
    }
    return true;
  }
  if (part.text.size() == kNameCharacters) {
    part.text.push_back(kDot);
    part.has_dot = true;
    part.extension_length = 1;
    part.text.push_back(c);
    return true;
  }
  part.text.push_back(c);
  return true;
}

// At the end of a part: "." is dropped, ".." drops the part before it.
bool FinishPart(std::vector<Part>& parts, char separator, const PartBuilder& part) {
  if (part.text == ".") return true;
  if (part.text == "..") {
    if (parts.empty()) return false;
    parts.pop_back();
    return true;
  }
  if (!part.text.empty() && part.text[0] == kDot) return false;
  parts.push_back({separator, part.text});
  return true;
}

// The current directory as DOS reports it ("TMP\SRC"), as parts.
std::vector<Part> DirectoryParts(std::string_view directory) {
  std::vector<Part> parts;
  size_t start = 0;
  while (start < directory.size()) {
    size_t end = directory.find('\\', start);
    if (end == std::string_view::npos) end = directory.size();
    if (end > start) parts.push_back({'\\', std::string(directory.substr(start, end - start))});
    start = end + 1;
  }
  return parts;
}

// A collected name names one file in the current directory, and nothing else: a separator, a
// drive or a name of full stops only ("..\\MARK", "/ETC/X", "C:X", "..", "...") would reach
// another directory, so a listing that holds one (a foreign interpreter's, or a forged header
// line) can never have a file made or deleted outside the current directory and the source.
bool IsOneName(std::string_view name) {
  if (name.find_first_of("\\/:") != std::string_view::npos) return false;
  return name.find_first_not_of(kDot) != std::string_view::npos;
}

bool HasWildcard(std::string_view path) {
  return path.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

std::variant<std::string, ErrorNumber> CompleteFileName(std::string_view name, char current_drive,
                                                        const CurrentDirectoryOf& directory_of) {
  if (name.empty()) return ErrorNumber::BadFileNameOrNumber;
  if (NamesDevice(name)) return ErrorNumber::DeviceUnavailable;
  if (!IsOneName(name)) return ErrorNumber::BadFileName;

  char drive = current_drive;
  if (name.size() >= 2 && name[1] == ':') {
    drive = dos::ToUpperAscii(name[0]);
    name.remove_prefix(2);
  }
  std::vector<Part> parts;
  if (name.empty() || !dos::IsPathSeparator(name[0])) {
    std::optional<std::string> directory = directory_of(drive);
    if (!directory) return ErrorNumber::DeviceUnavailable;
    parts = DirectoryParts(*directory);
  }

  // A rooted name's first separator stands for the root; every further one ends a part.
  char separator = '\\';
  if (!name.empty() && dos::IsPathSeparator(name[0])) {
    separator = name[0];
    name.remove_prefix(1);
  }
  PartBuilder part;
  for (char c : name) {
    if (dos::IsPathSeparator(c)) {
      if (!FinishPart(parts, separator, part)) return ErrorNumber::BadFileName;
      separator = c;
      part = PartBuilder{};
      continue;
    }
    if (IsRefused(c)) return ErrorNumber::BadFileName;
    if (!AddToPart(part, dos::ToUpperAscii(c))) return ErrorNumber::BadFileName;
  }
  if (!FinishPart(parts, separator, part)) return ErrorNumber::BadFileName;

  std::string path{drive, ':'};
  for (const Part& p : parts) {
    path.push_back(p.separator);
    path.append(p.text);
  }
  if (parts.empty()) path.push_back('\\');
  if (HasWildcard(path) || path.size() > kMaxFullPath) return ErrorNumber::BadFileName;
  return path;
}

}  // namespace pell
