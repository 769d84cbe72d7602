// The handle functions of the host DOS: a table of 20 handles over host descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>

#include "platform/dos/host/delete_handover.h"
#include "platform/dos/host/file_host.h"
#include "platform/dos/host/names.h"

namespace dos {
namespace {

using host::DeviceKind;
using host::Fail;
using host::OpenFile;

constexpr Handle kHandleCount = 20;
// DOS gives handles 3 and 4 to AUX and PRN; they stay unused here.
constexpr Handle kFirstFreeHandle = 5;
constexpr mode_t kNewFileMode = 0666;  // the umask takes off what the user wants off
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

std::array<OpenFile, kHandleCount> StartingTable() {
  std::array<OpenFile, kHandleCount> table;
  for (Handle handle : {kStandardInput, kStandardOutput, kStandardError}) {
    OpenFile& file = table[handle];
    file.in_use = true;
    file.read_fd = file.write_fd = handle;
    file.standard = true;
  }
  return table;
}

std::array<OpenFile, kHandleCount>& Table() {
  static std::array<OpenFile, kHandleCount> table = StartingTable();
  return table;
}

std::optional<Handle> FreeHandle() {
  for (Handle handle = kFirstFreeHandle; handle < kHandleCount; ++handle) {
    if (!Table()[handle].in_use) return handle;
  }
  return std::nullopt;
}

int OpenHost(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int FlagsFor(OpenAccess access) {
  switch (access) {
    case OpenAccess::Read:
      return O_RDONLY;
    case OpenAccess::Write:
      return O_WRONLY;
    case OpenAccess::ReadWrite:
      return O_RDWR;
  }
  return O_RDONLY;
}

// A handle the host cannot give: also when the critical-error handler said Ignore.
DosError NoHandle(DosError error) {
  return error == DosError::None ? Fail(DosError::FailOnInt24) : error;
}

Handle Install(Handle handle, OpenFile file) {
  file.in_use = true;
  Table()[handle] = file;
  return handle;
}

std::string_view DosLastComponent(std::string_view dos_path) {
  size_t separator = dos_path.find_last_of("\\/:");
  return separator == std::string_view::npos ? dos_path : dos_path.substr(separator + 1);
}

DosResult<Handle> OpenDevice(Handle handle, DeviceKind device, std::string_view dos_path,
                             OpenAccess access) {
  OpenFile file;
  file.device = device;
  file.clock = host::IsClockDevice(DosLastComponent(dos_path));
  file.access = access;
  int fd = OpenHost(device == DeviceKind::Con ? "/dev/tty" : "/dev/null", O_RDWR | O_NOCTTY);
  if (fd >= 0) {
    file.read_fd = file.write_fd = fd;
    file.owns_descriptors = true;
  } else if (device == DeviceKind::Con) {
    // No terminal: the console is whatever the process was given as its standard handles.
    file.read_fd = kStandardInput;
    file.write_fd = kStandardOutput;
  } else {
    return NoHandle(host::FailFromHost({.error_number = errno, .on_device = true}));
  }
  return Install(handle, file);
}

DosResult<Handle> OpenOnDisk(Handle handle, const std::string& path, int flags, OpenAccess access,
                             mode_t mode = 0) {
  int fd = OpenHost(path, flags, mode);
  if (fd < 0) return NoHandle(host::FailFromErrno(errno));
  OpenFile file;
  file.read_fd = file.write_fd = fd;
  file.owns_descriptors = true;
  file.access = access;
  return Install(handle, file);
}

std::string LastComponent(const std::string& host_path) {
  return host_path.substr(host_path.rfind('/') + 1);
}

template <typename Io>
ssize_t RetryOnInterrupt(Io io) {
  ssize_t done;
  do {
    done = io();
  } while (done < 0 && errno == EINTR);
  return done;
}

// Writes everything it can. A full disk, or a failure after some bytes went out, is a short
// write: DOS reports fewer bytes written, not an error.
DosResult<uint16_t> WriteHost(OpenFile& file, const char* bytes, uint16_t count) {
  uint16_t written = 0;
  while (written < count) {
    ssize_t done =
        RetryOnInterrupt([&] { return write(file.write_fd, bytes + written, count - written); });
    if (done > 0) {
      written = static_cast<uint16_t>(written + done);
      continue;
    }
    if (done == 0 || errno == ENOSPC || written > 0) break;
    DosError error = host::FailFromHost({.error_number = errno,
                                         .during_write = true,
                                         .on_device = file.device != DeviceKind::None});
    if (error != DosError::None) return error;
    break;  // the critical-error handler said Ignore
  }
  file.written = true;
  return written;
}

}  // namespace

namespace host {

OpenFile* FindOpenFile(Handle handle) {
  if (handle >= kHandleCount || !Table()[handle].in_use) return nullptr;
  return &Table()[handle];
}

// An ordinary file without DOS's read-only attribute, which is the owner-write bit; the check is
// ours because the host lets root write anyway.
bool IsWritableFile(const struct stat& status) {
  return S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) != 0;
}

int HostDescriptor(Handle handle) {
  const OpenFile* file = FindOpenFile(handle);
  if (file == nullptr) return -1;
  return file->access == OpenAccess::Read ? file->read_fd : file->write_fd;
}

}  // namespace host

namespace {

// What every open and create begins with: a free handle, the path resolved, and a device opened
// at once. `answer` holds the call's answer when it is settled here (a refusal, or the device).
struct Opening {
  std::optional<DosResult<Handle>> answer;
  Handle handle = 0;
  host::ResolvedPath resolved;
};

Opening BeginOpening(std::string_view path, OpenAccess device_access) {
  Opening opening;
  std::optional<Handle> handle = FreeHandle();
  if (!handle) {
    opening.answer = Fail(DosError::TooManyOpenFiles);
    return opening;
  }
  DosResult<host::ResolvedPath> resolved = host::Resolve(path);
  if (!resolved) {
    opening.answer = Fail(resolved.error());
  } else if (resolved->device != DeviceKind::None) {
    opening.answer = OpenDevice(*handle, resolved->device, path, device_access);
  } else {
    opening.handle = *handle;
    opening.resolved = std::move(resolved).value();
  }
  return opening;
}

}  // namespace

DosResult<Handle> host::Open(std::string_view path, OpenAccess access) {
  Opening opening = BeginOpening(path, access);
  if (opening.answer) return *opening.answer;
  const host::ResolvedPath& resolved = opening.resolved;
  if (!resolved.exists) return Fail(DosError::FileNotFound);
  // A directory, a pipe or a socket is no file DOS could open.
  if (!S_ISREG(resolved.status.st_mode)) return Fail(DosError::AccessDenied);
  if (access != OpenAccess::Read && !host::IsWritableFile(resolved.status)) {
    return Fail(DosError::AccessDenied);
  }
  return OpenOnDisk(opening.handle, resolved.host_path, FlagsFor(access), access);
}

namespace {

enum class WhenExists { Truncate, Refuse };

// 3Ch and 5Bh. A new entry beside a twin spelling would make both unreachable: the resolver
// reports such a name ambiguous, and nothing is made there.
DosResult<Handle> CreateFile(std::string_view path, uint8_t attributes, WhenExists when_exists) {
  Opening opening = BeginOpening(path, OpenAccess::ReadWrite);
  if (opening.answer) return *opening.answer;
  const host::ResolvedPath& resolved = opening.resolved;
  const std::string& host_path = resolved.host_path;
  if (resolved.ambiguous || resolved.occupied) return Fail(DosError::AccessDenied);
  if (resolved.exists) {
    if (when_exists == WhenExists::Refuse) return Fail(DosError::FileExists);
    if (!host::IsWritableFile(resolved.status)) return Fail(DosError::AccessDenied);
    return OpenOnDisk(opening.handle, host_path, O_RDWR | O_TRUNC, OpenAccess::ReadWrite);
  }
  // A name DOS could not list would be a file that no DOS program ever sees again.
  if (!host::IsValidDosName(host::UpperAscii(LastComponent(host_path)))) {
    return Fail(DosError::PathNotFound);
  }
  mode_t mode = (attributes & kAttrReadOnly) ? kNewFileMode & ~kWriteBits : kNewFileMode;
  // O_EXCL: an entry made meanwhile by another process is never opened, let alone truncated,
  // and a dangling link is never followed to create a file somewhere else.
  int flags = O_RDWR | O_CREAT | O_EXCL;
  DosResult<Handle> created =
      OpenOnDisk(opening.handle, host_path, flags, OpenAccess::ReadWrite, mode);
  if (!created && created.error() == DosError::FileExists && when_exists == WhenExists::Truncate) {
    return Fail(DosError::AccessDenied);
  }
  return created;
}

}  // namespace

DosResult<Handle> host::Create(std::string_view path, uint8_t attributes) {
  return CreateFile(path, attributes, WhenExists::Truncate);
}

DosResult<Handle> host::CreateNew(std::string_view path, uint8_t attributes) {
  return CreateFile(path, attributes, WhenExists::Refuse);
}

namespace {

constexpr int kUniqueNameTries = 64;
constexpr int kHexDigitsPerName = 8;

// Eight hexadecimal digits, as DOS makes its unique names: a plain 8.3 name that the DOS view
// lists and reaches, without extension. Process, time and a running number make it.
std::string NextUniqueName() {
  static uint32_t next =
      static_cast<uint32_t>(getpid()) * 2654435761u ^ static_cast<uint32_t>(time(nullptr)) * 40503u;
  next = next * 1664525u + 1013904223u;
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string name(kHexDigitsPerName, '0');
  for (int i = 0; i < kHexDigitsPerName; ++i) name[i] = kDigits[(next >> (4 * i)) & 0xF];
  return name;
}

}  // namespace

DosResult<UniqueFile> host::CreateUnique(std::string_view directory, uint8_t attributes) {
  // A name that another entry has already, in any spelling, is passed over for the next one.
  DosError last = DosError::FileExists;
  for (int attempt = 0; attempt < kUniqueNameTries; ++attempt) {
    std::string path = std::string(directory) + NextUniqueName();
    DosResult<Handle> created = CreateFile(path, attributes, WhenExists::Refuse);
    if (created) return UniqueFile{created.value(), std::move(path)};
    last = created.error();
    if (last != DosError::FileExists && last != DosError::AccessDenied) break;
  }
  return Fail(last);
}

DosResult<uint16_t> host::Read(Handle handle, void* buffer, uint16_t count) {
  OpenFile* file = host::FindOpenFile(handle);
  if (file == nullptr) return Fail(DosError::InvalidHandle);
  if (file->access == OpenAccess::Write) return Fail(DosError::AccessDenied);
  if (count == 0) return uint16_t{0};
  ssize_t done = RetryOnInterrupt([&] { return read(file->read_fd, buffer, count); });
  if (done >= 0) return static_cast<uint16_t>(done);
  return host::AnswerOfFailure(
      {.error_number = errno, .on_device = file->device != DeviceKind::None}, uint16_t{0});
}

DosResult<uint16_t> host::Write(Handle handle, const void* buffer, uint16_t count) {
  OpenFile* file = host::FindOpenFile(handle);
  if (file == nullptr) return Fail(DosError::InvalidHandle);
  if (file->access == OpenAccess::Read) return Fail(DosError::AccessDenied);
  if (count == 0) return uint16_t{0};
  const char* bytes = static_cast<const char*>(buffer);
  return WriteHost(*file, bytes, count);
}

DosResult<void> host::Close(Handle handle) {
  OpenFile* file = host::FindOpenFile(handle);
  if (file == nullptr) return Fail(DosError::InvalidHandle);
  OpenFile closing = *file;
  *file = OpenFile{};  // released whatever the host answers
  int close_error = 0;
  if (closing.owns_descriptors) {
    // Linux has released the descriptor even when close reports EINTR; never close twice.
    if (close(closing.read_fd) != 0 && errno != EINTR) close_error = errno;
    if (closing.write_fd != closing.read_fd) close(closing.write_fd);
  }
  if (close_error == 0) return {};
  return host::AnswerOfFailure(
      {.error_number = close_error, .on_device = closing.device != DeviceKind::None});
}

DosResult<uint32_t> host::Seek(Handle handle, int32_t offset, SeekOrigin origin) {
  OpenFile* file = host::FindOpenFile(handle);
  if (file == nullptr) return Fail(DosError::InvalidHandle);
  if (file->device != DeviceKind::None) return uint32_t{0};  // a device has no position
  int whence = origin == SeekOrigin::Start ? SEEK_SET
               : origin == SeekOrigin::End ? SEEK_END
                                           : SEEK_CUR;
  off_t position = lseek(file->read_fd, offset, whence);
  if (position >= 0) return static_cast<uint32_t>(position);
  return host::AnswerOfFailure({.error_number = errno}, uint32_t{0});
}

DosResult<void> host::Delete(std::string_view path) {
  if (auto handed = host::DeleteHandedOver(path)) return *handed;
  DosResult<host::ResolvedPath> resolved = host::Resolve(path);
  if (!resolved) return Fail(resolved.error());
  if (resolved->device != DeviceKind::None) return Fail(DosError::AccessDenied);
  if (!resolved->exists) return Fail(DosError::FileNotFound);
  if (resolved->is_directory || !host::IsWritableFile(resolved->status)) {
    return Fail(DosError::AccessDenied);
  }
  if (unlink(resolved->host_path.c_str()) == 0) return {};
  return host::AnswerOfFailure({.error_number = errno});
}

DosResult<uint8_t> host::GetAttributes(std::string_view path) {
  DosResult<host::ResolvedPath> resolved = host::Resolve(path);
  if (!resolved) return Fail(resolved.error());
  if (resolved->device != DeviceKind::None) return uint8_t{0};
  if (!resolved->exists) return Fail(DosError::FileNotFound);
  struct stat status;
  if (stat(resolved->host_path.c_str(), &status) == 0) return host::AttributesOf(status);
  return host::AnswerOfFailure({.error_number = errno}, uint8_t{0});
}

void host::ResetDisk() {
  sync();
}

}  // namespace dos
