// DEL and ERASE path...: deletes the files of the DOS view that each path matches. Never asks,
// and never deletes or descends into a directory.
#pragma once

#include "interpreter/output.h"
#include "interpreter/parse_line.h"

namespace interp {

void RunDel(const ParsedCommand& command, Output& output);

}  // namespace interp
