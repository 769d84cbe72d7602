// File services of DOS (int 21h, the handle functions): what every back-end promises, the real
// DOS as much as the host DOS on Linux (whose own ways are noted in host/services.h).
//
// Every path is a DOS path: an optional drive, `\` or `/` as separators, rooted or relative to
// the current directory, `.` and `..`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// 0Dh: write every buffer to the disk.
void ResetDisk();

}  // namespace dos
