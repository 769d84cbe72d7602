/*
 * Splits names at their first full stop and judges or rewrites the two parts, keeping no state
 * between calls. Validity checks and patterns expect text already in upper case, so a caller runs
 * UpperAscii first; the device tests do that themselves. A wildcard search turns its pattern into
 * 11 positions once with PatternForm, then MatchesPattern lays each name out the same way and
 * compares position by position.
 */
#include "platform/dos/host/names.h"

#include <algorithm>
#include <span>

#include "platform/dos/ascii.h"

namespace dos::host {
namespace {

constexpr std::string_view kSpecialNameCharacters = "!#$%&'()-@^_`{}~";

struct DeviceName {
  std::string_view name;
  DeviceKind kind;
};
constexpr std::array<DeviceName, 12> kDeviceNames = {{
    {"NUL", DeviceKind::Nul},
    {"CON", DeviceKind::Con},
    {"AUX", DeviceKind::Other},
    {"PRN", DeviceKind::Other},
    {"COM1", DeviceKind::Other},
    {"COM2", DeviceKind::Other},
    {"COM3", DeviceKind::Other},
    {"COM4", DeviceKind::Other},
    {"LPT1", DeviceKind::Other},
    {"LPT2", DeviceKind::Other},
    {"LPT3", DeviceKind::Other},
    {"CLOCK$", DeviceKind::Other},
}};

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Lower-case letters fail here, so "readme" is valid only once upper-cased. The cast matters where
// char is signed: bytes from 0x80 up would otherwise be negative and never pass.
bool IsNameCharacter(char c) {
  auto byte = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || byte >= 0x80 ||
         kSpecialNameCharacters.find(c) != std::string_view::npos;
}

bool IsValidPart(std::string_view part, size_t min_length, size_t max_length) {
  return part.size() >= min_length && part.size() <= max_length &&
         std::all_of(part.begin(), part.end(), IsNameCharacter);
}

// Fills `positions` from one part of a pattern; false when the part does not fit.
template <typename Positions>
bool FillPatternPart(std::string_view part, Positions positions) {
  size_t i = 0;
  for (char c : part) {
    if (c == '*') {
      // Whatever follows the star in this part is ignored: "A*B" becomes "A" and seven "?". After
      // eight characters the star fills nothing and still fits.
      std::fill(positions.begin() + i, positions.end(), '?');
      return true;
    }
    if (i == positions.size()) return false;
    positions[i++] = c;
  }
  return true;
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = ToUpperAscii(c);
  }
  return out;
}

bool EqualsUpperIgnoringCase(std::string_view text, std::string_view upper) {
  // Equal lengths also keep the index into `upper` within bounds below.
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (ToUpperAscii(text[i]) != upper[i]) return false;
  }
  return true;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = ToLowerAscii(c);
  }
  return out;
}

// Only the first full stop splits, so "A .TXT " gives "A.TXT", "A.B.C" keeps "B.C" as its
// extension, "." gives an empty string and ".." stays "..".
std::string NormalForm(std::string_view component) {
  size_t dot = component.find('.');
  std::string_view name = WithoutTrailingBlanks(component.substr(0, dot));
  if (dot == std::string_view::npos) return std::string(name);
  std::string_view extension = WithoutTrailingBlanks(component.substr(dot + 1));
  if (extension.empty()) return std::string(name);
  return std::string(name) + '.' + std::string(extension);
}

bool IsValidDosName(std::string_view upper_name) {
  size_t dot = upper_name.find('.');
  if (dot == std::string_view::npos) return IsValidPart(upper_name, 1, kNameLength);
  // A full stop before an empty extension is padding, which no host name may carry.
  return IsValidPart(upper_name.substr(0, dot), 1, kNameLength) &&
         IsValidPart(upper_name.substr(dot + 1), 1, kExtensionLength);
}

DeviceKind DeviceForName(std::string_view component) {
  // The extension goes before the blanks do, so "nul .txt" is still NUL.
  std::string name = UpperAscii(WithoutTrailingBlanks(component.substr(0, component.find('.'))));
  for (const DeviceName& device : kDeviceNames) {
    if (device.name == name) return device.kind;
  }
  return DeviceKind::None;
}

bool IsClockDevice(std::string_view component) {
  return UpperAscii(WithoutTrailingBlanks(component.substr(0, component.find('.')))) == "CLOCK$";
}

bool HasWildcards(std::string_view component) {
  return component.find_first_of("*?") != std::string_view::npos;
}

FcbName FcbForm(std::string_view dos_name) {
  FcbName fcb;
  fcb.fill(' ');
  size_t dot = dos_name.find('.');
  // Without a full stop `dot` is npos, and the minimum takes up to eight characters. Longer parts
  // are cut: "README.MD" becomes "README", two blanks, "MD", one blank.
  std::string_view name = dos_name.substr(0, std::min(dot, kNameLength));
  std::copy(name.begin(), name.end(), fcb.begin());
  if (dot != std::string_view::npos) {
    std::string_view extension = dos_name.substr(dot + 1, kExtensionLength);
    std::copy(extension.begin(), extension.end(), fcb.begin() + kNameLength);
  }
  return fcb;
}

std::optional<FcbName> PatternForm(std::string_view upper_pattern) {
  FcbName pattern;
  pattern.fill(' ');
  size_t dot = upper_pattern.find('.');
  std::string_view name = upper_pattern.substr(0, dot);
  // A pattern without a full stop leaves the extension blank, so "*" matches only names that have
  // none.
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : upper_pattern.substr(dot + 1);
  auto name_positions = std::span(pattern).first<kNameLength>();
  auto extension_positions = std::span(pattern).last<kExtensionLength>();
  if (extension.find('.') != std::string_view::npos) return std::nullopt;
  if (!FillPatternPart(name, name_positions) || !FillPatternPart(extension, extension_positions)) {
    return std::nullopt;
  }
  return pattern;
}

bool MatchesPattern(const FcbName& pattern, std::string_view dos_name) {
  FcbName name = FcbForm(dos_name);
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A "?" also accepts padding: "A?.TXT" matches "A.TXT".
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

}  // namespace dos::host
