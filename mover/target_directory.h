// The target directory: the whole command tail, read the way the program always read it.
#pragma once

#include <string>
#include <string_view>

namespace pell {

// Skips the leading blanks (only 20h), copies up to the first CR or NUL with a-z upper-cased and
// every other byte unchanged, and appends a backslash when the text does not end in one.
std::string TargetDirectoryFromTail(std::string_view command_tail);

// The target directory of this process, from DOS's command tail after the `skipped` bytes that
// the command-line options took.
std::string ReadTargetDirectory(size_t skipped = 0);

}  // namespace pell
