// Looks that the file system answers itself. statx with AT_STATX_FORCE_SYNC makes a file system
// that caches attributes (FUSE, NFS, SMB, 9p) ask its server or daemon; a local file system
// keeps its attributes current anyway and ignores the flag, at the cost of a plain stat. So one
// call serves every file system and needs no test of which kind it is: a test by statfs would
// cost a further call, and a network file system missing from its list would get a stale answer.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/host/file_host.h"

// Not every C library declares statx (musl before 1.2.5): the kernel's own declaration.
#if !defined(STATX_BASIC_STATS)
#include <linux/stat.h>
#endif
#if !defined(AT_STATX_FORCE_SYNC)
#define AT_STATX_FORCE_SYNC 0x2000
#endif

namespace dos::host {
namespace {

struct timespec TimeOf(const struct statx_timestamp& stamp) {
  struct timespec time {};
  time.tv_sec = stamp.tv_sec;
  time.tv_nsec = stamp.tv_nsec;
  return time;
}

void CopyStatus(const struct statx& fresh, struct stat& status) {
  status = {};
  status.st_dev = makedev(fresh.stx_dev_major, fresh.stx_dev_minor);
  status.st_ino = fresh.stx_ino;
  status.st_mode = fresh.stx_mode;
  status.st_nlink = fresh.stx_nlink;
  status.st_uid = fresh.stx_uid;
  status.st_gid = fresh.stx_gid;
  status.st_rdev = makedev(fresh.stx_rdev_major, fresh.stx_rdev_minor);
  status.st_size = static_cast<off_t>(fresh.stx_size);
  status.st_blksize = static_cast<blksize_t>(fresh.stx_blksize);
  status.st_blocks = static_cast<blkcnt_t>(fresh.stx_blocks);
  status.st_atim = TimeOf(fresh.stx_atime);
  status.st_mtim = TimeOf(fresh.stx_mtime);
  status.st_ctim = TimeOf(fresh.stx_ctime);
}

// A kernel without statx (before 4.11), or a sandbox that refuses it, has only the plain look.
bool g_no_statx = false;

}  // namespace

bool FreshStatus(const std::string& host_path, bool follow_links, struct stat& status) {
  if (!g_no_statx) {
    struct statx fresh {};
    unsigned flags = AT_STATX_FORCE_SYNC | (follow_links ? 0u : AT_SYMLINK_NOFOLLOW);
    if (syscall(SYS_statx, AT_FDCWD, host_path.c_str(), flags, STATX_BASIC_STATS, &fresh) == 0) {
      CopyStatus(fresh, status);
      return true;
    }
    if (errno != ENOSYS && errno != EPERM) return false;
    g_no_statx = true;
  }
  return (follow_links ? stat(host_path.c_str(), &status) : lstat(host_path.c_str(), &status)) == 0;
}

}  // namespace dos::host
