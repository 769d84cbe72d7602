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
  bool failed = false;  // a write was refused or came up short: some text never arrived
};

// `text` and CR LF.
void EmitLine(Output& output, std::string_view text);
// `text` alone (a prompt).
void EmitText(Output& output, std::string_view text);
// Writes what is pending. A refused or short write (a full disk) drops the rest, as DOS's own
// commands do, and marks the output as failed.
void Flush(Output& output);

}  // namespace interp
