// Where the interpreter reads lines: its standard input (command lines, and the answers to its
// questions), or the file a command's `<` redirection opened. One buffer per source, so that an
// answer is read from the same text as the command line before it.
#pragma once

#include <optional>
#include <string>

#include "platform/dos/dos_types.h"

namespace interp {

struct Input {
  dos::Handle handle = dos::kStandardInput;
  std::string pending;  // read, not yet handed out
  bool at_end = false;
};

// The next line, cut at LF (a CR before it is dropped); a last line without line end counts.
// Ctrl-Z ends the input, as on the DOS console. nullopt at the end of input.
std::optional<std::string> NextLine(Input& input);

}  // namespace interp
