// What every end of a run closes and removes: the files the program holds open and the files
// the run made for itself.
#pragma once

#include <string_view>

#include "platform/dos/dos_types.h"

namespace pell {

// The program's open files: every end closes what is still open.
void NoteFileOpened(dos::Handle handle);
void NoteFileClosed(dos::Handle handle);

// The files the run makes for itself: every end removes them.
// `path` was just made by this run (the probe of the current directory, the claimed listing
// file): from now on every end removes it, as long as it is still the file made then.
void NoteFileMade(std::string_view path);
// Removes it now, the same way, and forgets it.
void RemoveFileMade(std::string_view path);

}  // namespace pell
