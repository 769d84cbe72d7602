// File, directory and device services of DOS (int 21h, the handle functions): what every
// back-end promises, the real DOS as much as the host DOS on Linux (whose own ways are noted in
// host/services.h).
//
// Every path is a DOS path: an optional drive, `\` or `/` as separators, rooted or relative to
// the current directory, `.` and `..`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_types.h"

namespace dos {

enum class OpenAccess : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };  // compatibility sharing mode
enum class SeekOrigin : uint8_t { Start = 0, Current = 1, End = 2 };

// File attribute bits, as in a directory entry.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolume = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

// Device information bits (IOCTL 4400h).
inline constexpr uint16_t kInfoConsoleInput = 0x0001;   // character device: standard input
inline constexpr uint16_t kInfoConsoleOutput = 0x0002;  // character device: standard output
inline constexpr uint16_t kInfoNulDevice = 0x0004;
inline constexpr uint16_t kInfoClockDevice = 0x0008;
inline constexpr uint16_t kInfoRawMode = 0x0020;        // character device: binary mode
inline constexpr uint16_t kInfoIsDevice = 0x0080;       // set for a character device
inline constexpr uint16_t kInfoDriveMask = 0x003F;      // file: drive number, 0 = A:
inline constexpr uint16_t kInfoNotWritten = 0x0040;     // file: not written since opened

// 3Dh: open an existing file or device.
DosResult<Handle> Open(std::string_view path, OpenAccess access);
// 3Ch: create a file, or truncate an existing one to zero bytes, and open it for read and write.
DosResult<Handle> Create(std::string_view path, uint8_t attributes);
// 5Bh (DOS 3.0 and later): create a new file and open it for read and write; FileExists when the
// name is taken, so that nothing that stands there is ever truncated.
DosResult<Handle> CreateNew(std::string_view path, uint8_t attributes);
// 5Ah (DOS 3.0 and later): create a file under a name that DOS makes up, one that no entry of
// the directory has, and open it for read and write. `directory` is the directory's path ending
// in a backslash (".\\" for the current directory); the answer is the handle and the whole path,
// the directory as given followed by the name made.
struct UniqueFile {
  Handle handle = 0;
  std::string path;
};
DosResult<UniqueFile> CreateUnique(std::string_view directory, uint8_t attributes);
// 3Fh, 40h: the count of bytes read or written.
DosResult<uint16_t> Read(Handle handle, void* buffer, uint16_t count);
DosResult<uint16_t> Write(Handle handle, const void* buffer, uint16_t count);
// 3Eh: the handle is released even when the close is refused.
DosResult<void> Close(Handle handle);
// 42h: returns the new position from the start of the file.
DosResult<uint32_t> Seek(Handle handle, int32_t offset, SeekOrigin origin);
// 41h: delete one file (no wildcards); a read-only file is refused with AccessDenied.
DosResult<void> Delete(std::string_view path);
// 4300h: the attributes of a file or directory.
DosResult<uint8_t> GetAttributes(std::string_view path);
// 4400h, 4401h: the device information word of a handle; only raw mode can be set.
DosResult<uint16_t> GetDeviceInfo(Handle handle);
DosResult<void> SetDeviceInfo(Handle handle, uint16_t info);

// One entry of the DOS view of a directory, as find first / find next (4Eh, 4Fh) report it.
struct FindEntry {
  std::string name;  // 8.3 form in upper case: "EMPTY.TXT", "README"; a full stop only with an extension
  uint8_t attributes = 0;
  uint32_t size = 0;
  uint16_t date = 0;  // DOS packed: (year - 1980) << 9 | month << 5 | day
  uint16_t time = 0;  // DOS packed: hours << 11 | minutes << 5 | seconds / 2
};

// 4Eh/4Fh in one: every entry of the DOS view whose 8.3 name matches the pattern's last
// component (`*` and `?` with their DOS 8.3 meaning), files and directories alike, in byte order
// of the names. The caller filters by attribute. An empty match is NoMoreFiles; a missing
// directory on the way is PathNotFound.
DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern);
// The same search for a caller that never looks at dates and times (DEL): it may leave them 0.
enum class EntryDates : uint8_t { Wanted, NotWanted };
DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern, EntryDates dates);

// The same search, each entry handed to `visit` as it is found instead of all gathered first, so
// that listing a directory of any size needs memory for one entry only. The answer is the
// search's start: NoMoreFiles (or FileNotFound) when nothing matched, PathNotFound and the other
// errors before any entry; the entries come in the order FindMatches gives them.
using FindVisitor = void (*)(const FindEntry& entry, void* context);
DosResult<void> ForEachMatch(std::string_view pattern, FindVisitor visit, void* context);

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
// 0Dh: write every buffer to the disk.
void ResetDisk();

// 59h: what the last failing call reported.
struct ExtendedError {
  uint16_t code = 0;
  uint8_t error_class = 0;
  uint8_t action = 0;
  uint8_t locus = 0;
};
ExtendedError GetExtendedError();
// Records the answer of a failing call for 59h; used by every service of the layer.
void RecordExtendedError(uint16_t code);

}  // namespace dos
