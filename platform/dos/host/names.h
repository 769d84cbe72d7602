// Inside the host DOS only: the rules by which a host file name is a DOS name. Pure functions,
// shared by the resolver, the DOS view and the file services.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/host/host.h"

namespace dos::host {

inline constexpr size_t kNameLength = 8;
inline constexpr size_t kExtensionLength = 3;
// A name in the blank-padded form of a directory entry: 8 name and 3 extension positions.
using FcbName = std::array<char, kNameLength + kExtensionLength>;

std::string UpperAscii(std::string_view text);
// Whether `text` in upper case (a-z only) is `upper`, without making the upper-case copy: a scan
// asks it of every entry of a directory.
bool EqualsUpperIgnoringCase(std::string_view text, std::string_view upper);
std::string LowerAscii(std::string_view text);

// The 8.3 normal form of one path component: trailing blanks of the name part and of the
// extension are padding, and a full stop before an empty extension is dropped.
std::string NormalForm(std::string_view component);

// Whether an upper-cased host name is a name DOS can show: name 1-8 and extension 1-3 valid
// characters, one full stop at most, none leading and none trailing (no padding).
bool IsValidDosName(std::string_view upper_name);

// The character device that a final path component names, whatever its case, extension or
// directory.
DeviceKind DeviceForName(std::string_view component);

// CLOCK$ is one of the devices that behave like NUL, but it reports its own device bit.
bool IsClockDevice(std::string_view component);

bool HasWildcards(std::string_view component);

// The name as a directory entry holds it; `dos_name` is a valid DOS name.
FcbName FcbForm(std::string_view dos_name);
// A search pattern in FCB form (`*` fills the rest of its part with `?`); nullopt when a part
// is longer than a directory entry holds, since DOS would cut it and match another name.
std::optional<FcbName> PatternForm(std::string_view upper_pattern);
bool MatchesPattern(const FcbName& pattern, std::string_view dos_name);

}  // namespace dos::host
