// The look before a delete on real DOS: a search for the name. Nothing is handed to the
// interpreter.
#include "platform/dos/delete_handover.h"

#include "platform/dos/files.h"
#include "platform/dos/search.h"

namespace dos {

// One 4Eh search for the name. DOS has no links, and no second process that could make a file
// and its copy one file or move a directory between two calls of the program: the path as
// written is the identity, and the directory is the listed one.
DosResult<FileLook> LookAtFile(std::string_view path) {
  DosResult<std::vector<FindEntry>> found = FindMatches(path, EntryDates::NotWanted);
  if (!found)
    return found.error() == DosError::NoMoreFiles ? DosError::FileNotFound : found.error();
  if (found.value().size() != 1 || (found.value().front().attributes & kAttrDirectory) != 0) {
    return DosError::FileNotFound;
  }
  const FindEntry& entry = found.value().front();
  return FileLook{FileIdentity{std::string(path)}, entry.size, entry.attributes, true};
}

DosResult<FileLook> LookAtListedFile(std::string_view path, const FileIdentity&) {
  return LookAtFile(path);
}

// DOS runs the interpreter as the only other program: nothing can come between the look and
// the delete.
DosResult<void> PinNextDelete(std::string_view) {
  return {};
}

}  // namespace dos
