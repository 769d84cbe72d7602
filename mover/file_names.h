// The create step's file-name rules: a collected name completed to the full path DOS receives.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "failure/error_numbers.h"

namespace pell {

inline constexpr size_t kMaxFullPath = 129;

// The current directory of a drive (letter 'A'..'Z') as DOS reports it: no drive, no leading
// backslash; nullopt when DOS cannot report it.
using CurrentDirectoryOf = std::function<std::optional<std::string>(char drive)>;

// The full path ("C:\TMP\EMPTY.TXT") or the error number of the rule that refuses the name. A
// name is one file name of the current directory: one with `\`, `/` or `:` (a drive), or made
// of full stops only, is refused with 64 like a wildcard or a control character.
std::variant<std::string, ErrorNumber> CompleteFileName(std::string_view name, char current_drive,
                                                        const CurrentDirectoryOf& directory_of);

}  // namespace pell
