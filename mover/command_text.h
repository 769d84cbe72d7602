// The commands the program gives the interpreter, with every outside text in them written so
// that the interpreter of the dialect takes it as one literal path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mover/run_state.h"

namespace pell {

// The listing file, in the current directory: the listing command writes it, the program reads
// it, and "DEL DIR1.LST" removes it.
inline constexpr std::string_view kListingFile = "DIR1.LST";

// One word for the interpreter of the dialect: every character it would act on is escaped
// (NDOS: Ctrl-X before it) or quoted (plain: wrapped in "..." one character at a time). A word
// without such characters comes back unchanged. The plain interpreter has no way to write a
// `"` literally: nullopt.
std::optional<std::string> EscapeWord(ListingDialect dialect, std::string_view word);

// "DIR " + target + the dialect's switches and the redirection into DIR1.LST; nullopt when the
// target cannot be written for the dialect's interpreter.
std::optional<std::string> ComposeListingCommand(ListingDialect dialect,
                                                 std::string_view target_directory);

// "DEL DIR1.LST".
std::string RemoveListingCommand();

// "DEL " + target + name as one literal file name; the name's trailing blanks stay at the end,
// unescaped. nullopt when the path cannot be written for the dialect's interpreter.
std::optional<std::string> ComposeDeleteCommand(ListingDialect dialect,
                                                std::string_view target_directory,
                                                std::string_view name);
// The same command written over `command`, whose room is kept: the deletes of a run compose
// into one string. False (and `command` left half written) when the path cannot be written.
bool ComposeDeleteCommandInto(std::string& command, ListingDialect dialect,
                              std::string_view target_directory, std::string_view name);

}  // namespace pell
