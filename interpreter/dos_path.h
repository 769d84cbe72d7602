// How the commands take DOS paths apart. Pure text work; the DOS layer resolves the rest.
#pragma once

#include <string>
#include <string_view>

namespace interp {

// The length of the directory part of a path: everything up to and including its last `\` or
// `/`, or the drive "C:" when there is no separator ("C:\SRC\*.*" -> 7, "C:*.*" -> 2, "A" -> 0).
size_t DirectoryPartLength(std::string_view path);

bool EndsInSeparator(std::string_view path);
bool IsDriveOnly(std::string_view path);  // "C:"
bool HasWildcard(std::string_view text);

// The search pattern DIR uses for what the user wrote: nothing, a drive, a path ending in a
// separator, or a directory (`is_directory`) means that directory's `*.*`; a last component with
// no full stop and no wildcard gets `.*`, as DOS does; anything else is searched as written.
std::string DirPattern(std::string_view spec, bool is_directory);

}  // namespace interp
