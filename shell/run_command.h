// Handing one command text to the command interpreter named by COMSPEC.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pell {

inline constexpr size_t kMaxCommandText = 124;

// Runs the text through the interpreter as "/C " + text and waits for it to end. A text over
// 124 characters, or an interpreter that cannot be started, ends the run with an error report.
void RunCommand(std::string_view command_text);

// The command tail handed to the interpreter: count byte, "/C " and the text, carriage return;
// for an empty text only the count 0 and the carriage return.
std::string BuildInterpreterTail(std::string_view command_text);
// The interpreter path: the first environment entry beginning with "COMSPEC=", byte for byte,
// or "\COMMAND.COM" without one.
std::string FindInterpreterPath(std::string_view environment_block);

}  // namespace pell
