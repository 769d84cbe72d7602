// Inside the host DOS only: how DOS names and handles meet the host's files. Nothing outside
// platform/ includes this.
#pragma once

#include <sys/stat.h>

#include <optional>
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
  // The final component names nothing because two host entries equal it ignoring case, or its
  // padded text and the text as written name different entries: nothing may be created there.
  bool ambiguous = false;
  // The final component is the one name of something that is no file or directory (a dangling
  // link, a pipe): it names nothing, and nothing may be created there either.
  bool occupied = false;
  struct stat status {};  // an entry that exists: its status, links followed
  struct stat entry {};   // an entry that exists: the entry itself, a link not followed
  struct stat parent {};  // a path with a final component: the directory it was looked up in
};

// Resolves a DOS path component by component. Each component, its padding dropped (trailing
// blanks of name and extension, a full stop before an empty extension), names the one host
// entry whose name equals it ignoring ASCII case; host names are never padded. A final
// component that names nothing is no error (exists = false); a directory on the way that is
// missing or ambiguous is PathNotFound; a drive other than C: is InvalidDrive. Every process,
// whoever gives it the name, checks it against the whole directory.
DosResult<ResolvedPath> Resolve(std::string_view dos_path);
// Whether a DOS path names the very host entry `expected` describes (device and
// inode): the round trip of every host directory handed out in DOS form.
bool MapsBack(std::string_view dos_path, const struct stat& expected);

// The existing file or directory a rooted DOS path names, as Resolve finds it: its host path
// and identity (device and inode), never its status, which is for the caller to ask afresh.
// The answer for a path asked before is given again without a walk while it is the answer a
// fresh walk would give: every directory the walk consulted, the one holding the last component
// included, has an index that has heard of no change since, and that directory is still the one
// at its host path. nullopt where the path names nothing of the kind (a device, a missing or
// ambiguous name) or cannot be resolved: Resolve tells why.
struct NamedEntry {
  std::string host_path;
  dev_t device = 0;
  ino_t inode = 0;
};
std::optional<NamedEntry> EntryOf(std::string_view dos_path);

// The one errno -> DOS answer table. `path_missing_on_the_way` turns ENOENT into PathNotFound.
DosError ErrorForErrno(int error_number, bool path_missing_on_the_way = false);

// The host descriptor behind a DOS handle, or -1.
int HostDescriptor(Handle handle);

}  // namespace dos::host
