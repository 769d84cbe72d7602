// Inside the host DOS only: what the file services share beyond host.h: how a host failure
// becomes a DOS answer, how a DOS name finds its host entry, and the handle table.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/directory.h"
#include "platform/dos/dos_types.h"
#include "platform/dos/files.h"
#include "platform/dos/host/host.h"
#include "platform/dos/host/services.h"

namespace dos::host {

// --- Answers ----------------------------------------------------------------------------------

// Records a failing call's answer for 59h and returns it.
DosError Fail(DosError error);

// How a failed host call is reported to DOS.
struct HostFailure {
  int error_number = 0;
  bool path_missing_on_the_way = false;
  bool during_write = false;  // bit 0 of the critical error type
  bool on_device = false;     // the critical error's device attribute word is a character device's
};
// The DOS answer of a failed host call, recorded for 59h. Conditions that DOS reports through
// int 24h enter the handler first: Fail gives FailOnInt24, Ignore gives None (go on).
DosError FailFromHost(const HostFailure& failure);
inline DosError FailFromErrno(int error_number) {
  return FailFromHost({.error_number = error_number});
}

// The answer of a failed host call: its DOS error, or, when the critical-error handler said
// Ignore, `if_ignored`, as if the call had done nothing.
template <typename T>
DosResult<T> AnswerOfFailure(const HostFailure& failure, T if_ignored) {
  DosError error = FailFromHost(failure);
  if (error != DosError::None) return error;
  return if_ignored;
}
inline DosResult<void> AnswerOfFailure(const HostFailure& failure) {
  DosError error = FailFromHost(failure);
  if (error != DosError::None) return error;
  return {};
}

// --- Names ------------------------------------------------------------------------------------

std::string JoinHost(const std::string& directory, std::string_view name);

// The status of a host entry as its file system gives it now, never an answer the kernel kept
// from an earlier look: on FUSE, NFS, SMB and 9p a plain stat may be answered from the kernel's
// attribute cache (a file shown empty that holds data by now). A symbolic link itself unless
// `follow_links`. False with errno set when there is no such entry.
bool FreshStatus(const std::string& host_path, bool follow_links, struct stat& status);
// A host path the DOS way: upper case, `\` separators, no drive and no leading backslash.
std::string DosFormOfHostPath(std::string_view host_path);

// What one path component names in a host directory.
struct ComponentMatch {
  enum class Kind { Missing, Found, Ambiguous, Occupied };
  Kind kind = Kind::Missing;
  std::string host_name;  // Found, Occupied: the entry; Missing: the name a new entry gets
  struct stat status {};  // Found: the entry, links followed
  struct stat entry {};   // Found, Occupied: the entry itself, a link not followed
};
// `identity` is the directory's own status.
ComponentMatch MatchComponent(const std::string& directory, const struct stat& identity,
                              std::string_view component);

// Whether a host name is one the DOS view can list: a valid 8.3 name, no device, no padding.
// (An entry with a twin spelling is not listed either; that takes the whole directory.)
bool IsVisibleName(std::string_view host_name);

// DOS knows files and directories only; pipes, sockets and device nodes are not in its view
// (an empty pipe would look like a zero-byte file) and no DOS name reaches them.
bool IsDosKind(const struct stat& status);

// D, R and A as the DOS view gives them; never H or S.
uint8_t AttributesOf(const struct stat& status);
// The size a directory entry shows: 0 for a directory, the largest for what does not fit.
uint32_t EntrySize(const struct stat& status);
// The identity of a file or directory: its device and inode.
FileIdentity IdentityOf(const struct stat& status);
// Whether DOS may write or delete the file: a regular file its owner may write.
bool IsWritableFile(const struct stat& status);

// --- Handles ----------------------------------------------------------------------------------

struct OpenFile {
  bool in_use = false;
  int read_fd = -1;  // host descriptors; one and the same except for CON without a terminal
  int write_fd = -1;
  bool owns_descriptors = false;  // the standard handles borrow the host's 0, 1 and 2
  OpenAccess access = OpenAccess::ReadWrite;
  DeviceKind device = DeviceKind::None;
  bool clock = false;     // the CLOCK$ device
  bool standard = false;  // one of the handles 0-2 the process started with
  bool raw = false;       // raw mode: bookkeeping only
  bool written = false;
};

// The open file behind a handle, or nullptr for a handle that is not open.
OpenFile* FindOpenFile(Handle handle);
// 44h/01h on an open file whose device information is `current`: only raw mode can be set, and
// only on a character device.
DosResult<void> SetRawModeOf(OpenFile& file, uint16_t current, uint16_t info);

}  // namespace dos::host
