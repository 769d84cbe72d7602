// Where a command's text goes: a DOS handle, written in few large writes. Lines are gathered in
// a buffer and written when it is full or the command is done.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dos_types.h"

namespace interp {

struct Output {
  dos::Handle handle = dos::kStandardOutput;
  std::string pending;
};

// `text` and CR LF.
void EmitLine(Output& output, std::string_view text);
// `text` alone (a prompt).
void EmitText(Output& output, std::string_view text);
// Writes what is pending. A refused or short write (a full disk) drops the rest: DOS's own
// commands do not stop for it either.
void Flush(Output& output);

}  // namespace interp
