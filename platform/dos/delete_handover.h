// The look at a file before its delete, and the hand-over of what was seen to the command
// interpreter that deletes it. Paths as in files.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/directory.h"
#include "platform/dos/dos_types.h"

namespace dos {

// What the look before a delete learns of one file, in one answer, and on a file system that
// caches (FUSE, NFS, SMB, 9p) from the file system itself rather than from a cache of the kernel.
struct FileLook {
  FileIdentity identity;  // the entry itself: a link is not followed
  uint32_t size = 0;      // links followed, as the DOS view gives it
  uint8_t attributes = 0;
  bool own_file = false;  // a file in its own right: no link, no directory, no device
};
// The file a DOS path names: FileNotFound when there is none (or the name is ambiguous),
// PathNotFound when a directory on the way is missing, AccessDenied for a device.
DosResult<FileLook> LookAtFile(std::string_view path);
// The same look, for a file that must stand in the directory `listed` identifies
// (DirectoryIdentity): PathNotFound when the path's directory is another one by now. DOS itself
// runs no second process beside the program that could move a directory between two of its
// calls: there the look at the name answers alone.
DosResult<FileLook> LookAtListedFile(std::string_view path, const FileIdentity& listed);
// Whether a look answered that the name names no file (gone, or a directory by now).
inline bool NamesNoFile(const DosResult<FileLook>& look) {
  return !look && look.error() == DosError::FileNotFound;
}
// Whether the path names no file in the directory `listed` identifies: NamesNoFile of
// LookAtListedFile. Where the directory's text names another directory by now, it does not
// tell, and answers false. DOS runs no second process that could have put a file there since
// the program's last look: there the name's attributes (4300h) answer without a search.
bool ListedFileIsGone(std::string_view path, const FileIdentity& listed);

// Before the delete command of one file: hands the next EXEC the entry that LookAtListedFile has
// just seen at `path`, so that our command interpreter, given `DEL path`, deletes that very entry
// in that very directory or nothing at all, whatever becomes of the directories on the way
// meanwhile. The command text and the environment block stay as they are, and a foreign
// interpreter is handed nothing it would see. PathNotFound when the last look was not at `path`,
// or its directory cannot be held as it was seen. DOS itself: nothing to hand over.
DosResult<void> PinNextDelete(std::string_view path);

}  // namespace dos
