// DEL and ERASE path...: deletes the files of the DOS view that each path matches, and never
// deletes or descends into a directory. A path that matches every name of its directory (`*.*`,
// `*`) is deleted only after the user answers Y to DOS's question.
#pragma once

#include "interpreter/output.h"
#include "interpreter/parse_line.h"
#include "interpreter/question.h"

namespace interp {

void RunDel(const ParsedCommand& command, Output& output, User& user);

}  // namespace interp
