// A question to the person at the interpreter: asked on the console, answered by one line of
// the command's input.
#pragma once

#include <string_view>

#include "interpreter/input.h"
#include "interpreter/output.h"

namespace interp {

// Who a command asks: the console it writes the question to, even when the command's own output
// is redirected, and the input the answer comes from.
struct User {
  Output& console;
  Input& input;
};

// Writes `question` and reads one line: true only for "Y" or "y". Anything else and the end of
// the input are No. An answer that did not come from the keyboard is echoed, as DOS echoes what
// it reads, so the console shows it after the question.
bool AskYesNo(User& user, std::string_view question);

}  // namespace interp
