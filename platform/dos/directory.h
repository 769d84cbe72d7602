// The current drive and directory, the canonical name of a path, and the identity of the
// directory or file a path names. Paths as in files.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos_types.h"

namespace dos {

// 19h: the current drive, 0 = A:.
uint8_t GetCurrentDrive();
// 47h: the current directory of a drive (0 = current, 1 = A:, ...) the DOS way: no drive, no
// leading backslash, `\` separators, a-z in upper case. A drive that does not exist is
// InvalidDrive.
DosResult<std::string> GetCurrentDirectory(uint8_t drive);
// 60h: the canonical full form of a path ("C:\TMP\SRC"), so that two spellings of one directory
// give one text.
DosResult<std::string> TrueName(std::string_view path);
// Which directory a DOS path names, however it is spelled: two paths name one directory when
// their identities are equal (through `..`, and on the host DOS through links and bind mounts).
// DOS itself has no such service: there the canonical name (60h) is the identity.
struct FileIdentity {
  std::string key;
  bool operator==(const FileIdentity&) const = default;
};
// PathNotFound when the path names no directory (missing, ambiguous, or a file).
DosResult<FileIdentity> DirectoryIdentity(std::string_view path);
// The same for a file: FileNotFound when the path names no file (missing, ambiguous, a
// directory or a device).
DosResult<FileIdentity> EntryIdentity(std::string_view path);

}  // namespace dos
