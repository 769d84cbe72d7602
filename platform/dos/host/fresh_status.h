// Inside the host DOS only: the status of a host entry as the file system itself gives it now.
#pragma once

#include <sys/stat.h>

namespace dos::host {

enum class Links : bool { NotFollowed, Followed };

// fstatat with the file system asked: on FUSE, NFS, SMB and 9p a plain stat is answered from the
// kernel's attribute cache, which can still call a file empty a second after data was written
// into it there. The looks a delete depends on must not be. Local file systems answer as stat.
// False, with errno set, when the entry cannot be looked at.
bool FreshStatusAt(int directory_fd, const char* name, Links links, struct stat& status);

}  // namespace dos::host
