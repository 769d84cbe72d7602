// Inside the host DOS only: the status of a host entry as the file system itself gives it now.
#pragma once

#include <sys/stat.h>

namespace dos::host {

enum class Links : bool { NotFollowed, Followed };

// FreshStatus (file_host.h) relative to a directory descriptor: an empty name asks about the
// descriptor itself. False, with errno set, when the entry cannot be looked at.
bool FreshStatusAt(int directory_fd, const char* name, Links links, struct stat& status);

}  // namespace dos::host
