#include "platform/dos/host/fresh_status.h"

#include <fcntl.h>
#include <linux/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The C library of the interpreter's build need not name what the kernel has long had.
#ifndef AT_STATX_FORCE_SYNC
#define AT_STATX_FORCE_SYNC 0x2000
#endif

namespace dos::host {

bool FreshStatusAt(int directory_fd, const char* name, Links links, struct stat& status) {
  struct statx answer {};
  int flags = AT_STATX_FORCE_SYNC | (links == Links::Followed ? 0 : AT_SYMLINK_NOFOLLOW);
  // An empty name asks about the directory descriptor itself.
  if (*name == '\0') flags |= AT_EMPTY_PATH;
  if (syscall(SYS_statx, directory_fd, name, flags, STATX_BASIC_STATS, &answer) != 0) return false;
  status = {};
  status.st_dev = makedev(answer.stx_dev_major, answer.stx_dev_minor);
  status.st_ino = answer.stx_ino;
  status.st_mode = answer.stx_mode;
  status.st_nlink = answer.stx_nlink;
  status.st_uid = answer.stx_uid;
  status.st_gid = answer.stx_gid;
  status.st_size = static_cast<off_t>(answer.stx_size);
  status.st_mtim.tv_sec = answer.stx_mtime.tv_sec;
  status.st_mtim.tv_nsec = answer.stx_mtime.tv_nsec;
  return true;
}

}  // namespace dos::host
