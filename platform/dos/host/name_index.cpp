// The index of unusual spellings: one per directory this process had to search, kept current by
// inotify rather than by the directory's modification time. A timestamp only moves once per
// clock tick (and per second or two on some file systems), so two changes in one tick would
// leave an index keyed by it silently stale; the kernel's notices have no such gap.
#include "platform/dos/host/name_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/dos/host/name_index_knobs.h"
#include "platform/dos/host/names.h"

namespace dos::host {
namespace {

// Enough for the directories of one run; the one asked about longest ago makes room.
constexpr size_t kMaxIndexedDirectories = 16;
// Everything that adds a name to a directory or takes one away. The kernel adds IN_IGNORED when
// the watch ends (the directory removed, its file system unmounted) and IN_Q_OVERFLOW when
// notices were lost.
constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
constexpr uint32_t kNameAdded = IN_CREATE | IN_MOVED_TO;
constexpr uint32_t kNameRemoved = IN_DELETE | IN_MOVED_FROM;
constexpr size_t kEventBufferSize = 16 * 1024;

// File systems on which every change passes through this machine's kernel, so that inotify
// hears of it (ext2 and ext3 share ext4's magic number). A network file system's changes made on
// another machine never do; nor do changes beneath a FUSE mount (sshfs, bindfs) or an overlay's
// layers: on those every question goes to the file system itself.
constexpr std::array<unsigned long, 5> kLocalFileSystems = {
    EXT4_SUPER_MAGIC, TMPFS_MAGIC, BTRFS_SUPER_MAGIC, XFS_SUPER_MAGIC, F2FS_SUPER_MAGIC};

struct DirectoryIndex {
  dev_t device = 0;
  ino_t inode = 0;
  int watch = -1;
  uint64_t last_asked = 0;
  uint64_t changed_at = 0;  // the clock when the index was built or last heard of a change
  // Upper-cased host name -> its unusual spellings. Most directories hold none.
  std::unordered_map<std::string, std::vector<std::string>> spellings;
};

// Directories whose questions are counted before they have an index; beyond it counting starts
// again, which only delays an index.
constexpr size_t kMostCountedDirectories = 64;

struct Indexes {
  int notify = -1;
  bool unavailable = false;  // inotify could not be had: every question is answered by a scan
  bool enabled = true;
  uint64_t questions = 0;
  uint64_t clock = 0;  // counts every change heard of and every index built
  std::vector<DirectoryIndex> directories;
  unsigned questions_before_index = kQuestionsBeforeIndex;
  std::map<std::string, unsigned> unindexed_questions;
  // The file systems (by device) whose changes the kernel may not see: asked once, not again
  // for every directory looked up on them.
  std::vector<dev_t> unindexable_devices;
};

// Counts a question about a directory that has no index yet; true once it deserves one.
bool DeservesIndex(Indexes& indexes, const std::string& directory) {
  if (indexes.unindexed_questions.size() >= kMostCountedDirectories &&
      !indexes.unindexed_questions.contains(directory)) {
    indexes.unindexed_questions.clear();
  }
  unsigned& asked = indexes.unindexed_questions[directory];
  if (++asked < indexes.questions_before_index) return false;
  indexes.unindexed_questions.erase(directory);
  return true;
}

Indexes& TheIndexes() {
  static Indexes indexes;
  return indexes;
}

bool HasNotify(Indexes& indexes) {
  if (indexes.notify >= 0) return true;
  if (indexes.unavailable) return false;
  indexes.notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  indexes.unavailable = indexes.notify < 0;
  return !indexes.unavailable;
}

// Host names are never padded: the key is the name itself in upper case.
std::string KeyOf(std::string_view host_name) {
  return UpperAscii(host_name);
}

void AddName(DirectoryIndex& index, std::string_view name) {
  std::string key = KeyOf(name);
  if (!IsUnusualSpelling(name, key)) return;
  std::vector<std::string>& names = index.spellings[key];
  if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
}

void RemoveName(DirectoryIndex& index, std::string_view name) {
  auto found = index.spellings.find(KeyOf(name));
  if (found == index.spellings.end()) return;
  std::erase(found->second, name);
  if (found->second.empty()) index.spellings.erase(found);
}

// Whether the kernel's watch goes too, or has already gone (its end was what brought the drop).
enum class Watch { Remove, AlreadyGone };

void DropIndex(Indexes& indexes, std::vector<DirectoryIndex>::iterator index, Watch watch) {
  if (watch == Watch::Remove) inotify_rm_watch(indexes.notify, index->watch);
  indexes.directories.erase(index);
}

void DropAll(Indexes& indexes) {
  while (!indexes.directories.empty()) {
    DropIndex(indexes, indexes.directories.begin(), Watch::Remove);
  }
}

std::vector<DirectoryIndex>::iterator IndexOfWatch(Indexes& indexes, int watch) {
  return std::find_if(indexes.directories.begin(), indexes.directories.end(),
                      [&](const DirectoryIndex& index) { return index.watch == watch; });
}

void ApplyEvent(Indexes& indexes, const inotify_event& event, std::string_view name) {
  if (event.mask & IN_Q_OVERFLOW) return DropAll(indexes);  // notices lost: start again
  auto index = IndexOfWatch(indexes, event.wd);
  if (index == indexes.directories.end()) return;
  if (event.mask & IN_IGNORED) return DropIndex(indexes, index, Watch::AlreadyGone);
  index->changed_at = ++indexes.clock;
  if (event.mask & kNameAdded) AddName(*index, name);
  if (event.mask & kNameRemoved) RemoveName(*index, name);
}

// Applies every notice the kernel holds: each change completed before this call is in them.
void ApplyPendingEvents(Indexes& indexes) {
  alignas(inotify_event) char buffer[kEventBufferSize];
  while (true) {
    ssize_t got = read(indexes.notify, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) DropAll(indexes);  // what was missed is unknown
    if (got <= 0) return;
    for (size_t offset = 0; offset + sizeof(inotify_event) <= static_cast<size_t>(got);) {
      inotify_event event;
      std::memcpy(&event, buffer + offset, sizeof event);
      const char* name = buffer + offset + sizeof event;
      ApplyEvent(indexes, event, std::string_view(name, strnlen(name, event.len)));
      offset += sizeof event + event.len;
    }
  }
}

bool IsLocalFileSystem(int directory_fd) {
  struct statfs file_system;
  if (fstatfs(directory_fd, &file_system) != 0) return false;
  auto type = static_cast<unsigned long>(file_system.f_type);
  return std::find(kLocalFileSystems.begin(), kLocalFileSystems.end(), type) !=
         kLocalFileSystems.end();
}

void MakeRoom(Indexes& indexes) {
  if (indexes.directories.size() < kMaxIndexedDirectories) return;
  auto oldest = std::min_element(
      indexes.directories.begin(), indexes.directories.end(),
      [](const DirectoryIndex& a, const DirectoryIndex& b) { return a.last_asked < b.last_asked; });
  DropIndex(indexes, oldest, Watch::Remove);
}

// The watch goes on the very directory that is opened (through its descriptor, not its path,
// which could name another directory a moment later), and before the scan: a change during the
// scan may or may not be seen by it, but it is always in the notices, and applying them after the
// scan gives the directory as it is.
std::optional<DirectoryIndex> BuildIndex(Indexes& indexes, const std::string& directory,
                                         const struct stat& identity) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat opened;
  if (fstat(fd, &opened) != 0 || opened.st_dev != identity.st_dev ||
      opened.st_ino != identity.st_ino) {
    close(fd);
    return std::nullopt;
  }
  if (!IsLocalFileSystem(fd)) {
    indexes.unindexable_devices.push_back(opened.st_dev);
    close(fd);
    return std::nullopt;
  }
  std::string self_path = "/proc/self/fd/" + std::to_string(fd);
  DirectoryIndex index;
  index.device = opened.st_dev;
  index.inode = opened.st_ino;
  index.changed_at = ++indexes.clock;
  index.watch = inotify_add_watch(indexes.notify, self_path.c_str(), kWatchedEvents);
  DIR* stream = index.watch < 0 ? nullptr : fdopendir(fd);
  if (stream == nullptr) {
    if (index.watch >= 0) inotify_rm_watch(indexes.notify, index.watch);
    close(fd);
    return std::nullopt;
  }
  while (const dirent* entry = readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") AddName(index, name);
  }
  closedir(stream);
  return index;
}

DirectoryIndex* FindIndex(Indexes& indexes, dev_t device, ino_t inode) {
  for (DirectoryIndex& index : indexes.directories) {
    if (index.device == device && index.inode == inode) return &index;
  }
  return nullptr;
}

DirectoryIndex* IndexFor(Indexes& indexes, const std::string& directory,
                         const struct stat& identity) {
  if (DirectoryIndex* known = FindIndex(indexes, identity.st_dev, identity.st_ino)) return known;
  if (std::find(indexes.unindexable_devices.begin(), indexes.unindexable_devices.end(),
                identity.st_dev) != indexes.unindexable_devices.end()) {
    return nullptr;
  }
  std::optional<DirectoryIndex> built = BuildIndex(indexes, directory, identity);
  if (!built) return nullptr;
  // A watch the kernel still had for this directory (its index dropped, the end not yet noticed)
  // is the same watch: the fresh scan replaces whatever is left of the old index.
  if (auto same = IndexOfWatch(indexes, built->watch); same != indexes.directories.end()) {
    DropIndex(indexes, same, Watch::AlreadyGone);
  }
  MakeRoom(indexes);
  indexes.directories.push_back(std::move(*built));
  return &indexes.directories.back();
}

}  // namespace

bool IsUnusualSpelling(std::string_view host_name, std::string_view key) {
  return host_name != key && host_name != LowerAscii(key);
}

void RefreshNameIndexes() {
  Indexes& indexes = TheIndexes();
  if (indexes.notify >= 0) ApplyPendingEvents(indexes);
}

std::optional<std::vector<std::string>> UnusualSpellings(const std::string& directory,
                                                         const struct stat& identity,
                                                         std::string_view key) {
  Indexes& indexes = TheIndexes();
  if (!indexes.enabled) return std::nullopt;
  if (indexes.notify < 0 && !DeservesIndex(indexes, directory)) return std::nullopt;
  if (!HasNotify(indexes)) return std::nullopt;
  DirectoryIndex* index = IndexFor(indexes, directory, identity);
  if (index == nullptr) return std::nullopt;
  index->last_asked = ++indexes.questions;
  auto found = index->spellings.find(std::string(key));
  if (found == index->spellings.end()) return std::vector<std::string>{};
  return found->second;
}

uint64_t NameIndexClock() {
  return TheIndexes().clock;
}

std::optional<uint64_t> NameIndexChangedAt(uint64_t device, uint64_t inode) {
  const DirectoryIndex* index =
      FindIndex(TheIndexes(), static_cast<dev_t>(device), static_cast<ino_t>(inode));
  if (index == nullptr) return std::nullopt;
  return index->changed_at;
}

void ForgetNameIndexes() {
  Indexes& indexes = TheIndexes();
  indexes.unindexable_devices.clear();
  if (indexes.notify >= 0) {
    DropAll(indexes);
    ApplyPendingEvents(indexes);  // the IN_IGNORED notices of the watches just removed
  }
}

void SetNameIndexesEnabled(bool enabled) {
  ForgetNameIndexes();
  TheIndexes().enabled = enabled;
}

void SetQuestionsBeforeIndex(unsigned questions) {
  TheIndexes().questions_before_index = questions;
  TheIndexes().unindexed_questions.clear();
}

}  // namespace dos::host
