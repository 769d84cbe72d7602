// How the commands take DOS paths apart. Pure text work; the DOS layer resolves the rest.
#pragma once

#include <optional>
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

// The file a redirection writes or reads, by DOS's rules for a file name. The last component's
// name is cut to eight characters and its extension to three, as DOS cuts them
// (LONGFILENAME.TXT is LONGFILE.TXT); a text that needs no cut stays as written, padding and
// all, for the DOS layer to apply its own rules to. nullopt when the last component is no DOS
// file name at all (a character no DOS name holds, a second full stop, no name before the
// extension): such a text could only reach a host file that DOS does not see.
std::optional<std::string> RedirectionFile(std::string_view target);

}  // namespace interp
