// Inside the host DOS only: how DOS names and handles meet the host's files. Nothing outside
// platform/ includes this.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dos_types.h"

namespace dos::host {

enum class DeviceKind { None, Nul, Con, Other };  // Other: AUX, PRN, COMn, LPTn, CLOCK$

struct ResolvedPath {
  std::string host_path;  // absolute host path; for a missing final component, the name to create
  bool exists = false;
  bool is_directory = false;
  DeviceKind device = DeviceKind::None;
};

// Resolves a DOS path component by component against the host (exact byte match first, else an
// ASCII-case-insensitive match, each component in its 8.3 normal form). A missing final
// component is no error (exists = false); a missing directory on the way is PathNotFound; a
// drive other than C: is InvalidDrive.
DosResult<ResolvedPath> Resolve(std::string_view dos_path);

// The one errno -> DOS answer table. `path_missing_on_the_way` turns ENOENT into PathNotFound.
DosError ErrorForErrno(int error_number, bool path_missing_on_the_way = false);

// The host descriptor behind a DOS handle, or -1.
int HostDescriptor(Handle handle);

}  // namespace dos::host
