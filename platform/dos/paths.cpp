// DOS paths to host paths: drive C: is the host root, each component in its 8.3 normal form is
// matched against the host directory, exact bytes first, else the entry the DOS view shows.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/file_host.h"
#include "platform/dos/name_index.h"
#include "platform/dos/names.h"

namespace dos::host {
namespace {

constexpr char kOnlyDrive = 'C';

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The components between separators; doubled and trailing separators add none.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> components;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

bool StatEntry(const std::string& directory, std::string_view name, struct stat* status) {
  struct stat found;
  if (stat(JoinHost(directory, name).c_str(), &found) != 0 || !IsDosKind(found)) return false;
  if (status) *status = found;
  return true;
}

std::string ParentOf(const std::string& directory) {
  size_t slash = directory.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : directory.substr(0, slash);
}

// The slow way, when neither direct spelling exists and the directory has no index: every entry
// of the directory that DOS sees as `key`, the visible ones first.
std::optional<std::string> ScanForName(const std::string& directory, std::string_view key,
                                       struct stat* status) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return std::nullopt;
  std::optional<std::string> best;
  bool best_visible = false;
  while (const dirent* entry = readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == ".." || UpperAscii(NormalForm(name)) != key) continue;
    bool visible = IsVisibleName(name);
    bool better = !best || (visible && !best_visible) ||
                  (visible == best_visible && RanksBefore(name, *best, key));
    struct stat entry_status;
    if (!better || fstatat(dirfd(stream), entry->d_name, &entry_status, 0) != 0 ||
        !IsDosKind(entry_status)) {
      continue;
    }
    best = std::string(name);
    best_visible = visible;
    if (status) *status = entry_status;
  }
  closedir(stream);
  return best;
}

// The index's way to the same answer: its unusual spellings of `key`, best first, the first
// that is still there. The direct spellings were tried and are not there.
std::optional<std::string> BestUsableSpelling(const std::string& directory,
                                              std::vector<std::string> spellings,
                                              std::string_view key, struct stat* status) {
  std::sort(spellings.begin(), spellings.end(), [&](const std::string& a, const std::string& b) {
    bool a_visible = IsVisibleName(a);
    if (a_visible != IsVisibleName(b)) return a_visible;
    return RanksBefore(a, b, key);
  });
  for (std::string& name : spellings) {
    if (StatEntry(directory, name, status)) return std::move(name);
  }
  return std::nullopt;
}

// The directories this process resolved last. A path names its file through a directory that
// the previous call named the same way (a run creates every file in one directory), so the walk
// from the root is made once and then only checked: the host directory it found must still be a
// directory. One renamed or removed on the way fails that check and the path is walked again;
// what the check cannot see is a better-ranked spelling of a component created meanwhile, which
// then counts from the next walk on, as if it had been created a moment later.
struct ResolvedDirectory {
  std::string start;       // the host directory the walk began in
  std::string dos_prefix;  // the path's components before the last, as written
  std::string host_path;
};
constexpr size_t kResolvedDirectories = 8;

std::vector<ResolvedDirectory>& ResolvedDirectories() {
  static std::vector<ResolvedDirectory> directories;
  return directories;
}

std::optional<std::string> CachedDirectory(const std::string& start, std::string_view prefix) {
  std::vector<ResolvedDirectory>& cache = ResolvedDirectories();
  for (auto entry = cache.begin(); entry != cache.end(); ++entry) {
    if (entry->start != start || entry->dos_prefix != prefix) continue;
    struct stat status;
    if (stat(entry->host_path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      std::rotate(cache.begin(), entry, entry + 1);  // most recently used first
      return cache.front().host_path;
    }
    cache.erase(entry);
    return std::nullopt;
  }
  return std::nullopt;
}

void RememberDirectory(const std::string& start, std::string_view prefix,
                       const std::string& host_path) {
  std::vector<ResolvedDirectory>& cache = ResolvedDirectories();
  if (cache.size() == kResolvedDirectories) cache.pop_back();
  cache.insert(cache.begin(), ResolvedDirectory{start, std::string(prefix), host_path});
}

// The text of the components before the last: the key under which their walk is remembered.
std::string PrefixKey(const std::vector<std::string_view>& components) {
  std::string key;
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    key.append(components[i]);
    key.push_back('\\');
  }
  return key;
}

DosResult<std::string> StartDirectory(bool rooted) {
  if (rooted) return std::string("/");
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return DosError::PathNotFound;
  return std::string(buffer);
}

// A component that cannot name a host entry: only padding, or a wildcard.
bool IsUnusableName(std::string_view normal_name) {
  return normal_name.empty() || HasWildcards(normal_name);
}

ResolvedPath DeviceAnswer(DeviceKind device) {
  ResolvedPath resolved;
  resolved.host_path = device == DeviceKind::Con ? "/dev/tty" : "/dev/null";
  resolved.exists = true;
  resolved.device = device;
  return resolved;
}

ResolvedPath DirectoryAnswer(std::string directory) {
  ResolvedPath resolved;
  resolved.host_path = std::move(directory);
  resolved.exists = true;
  resolved.is_directory = true;
  return resolved;
}

}  // namespace

std::string JoinHost(const std::string& directory, std::string_view name) {
  std::string joined = directory;
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

std::string DosFormOfHostPath(std::string_view host_path) {
  while (!host_path.empty() && host_path.front() == '/') host_path.remove_prefix(1);
  std::string dos = UpperAscii(host_path);
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

bool RanksBefore(std::string_view a, std::string_view b, std::string_view key) {
  auto rank = [&](std::string_view name) {
    if (name == key) return 0;
    return name == LowerAscii(key) ? 1 : 2;
  };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  return a < b;
}

bool IsVisibleName(std::string_view host_name) {
  return host_name != "." && host_name != ".." && IsValidDosName(UpperAscii(host_name)) &&
         DeviceForName(host_name) == DeviceKind::None;
}

std::optional<std::string> FindHostName(const std::string& directory, std::string_view normal_name,
                                        bool exact_first, struct stat* status) {
  std::string key = UpperAscii(normal_name);
  std::string lower = LowerAscii(key);
  if (exact_first && StatEntry(directory, normal_name, status)) return std::string(normal_name);
  bool key_tried = exact_first && key == normal_name;
  if (!key_tried && StatEntry(directory, key, status)) return key;
  bool lower_tried = exact_first && lower == normal_name;
  if (!lower_tried && StatEntry(directory, lower, status)) return lower;
  // A new name, created in a growing directory, ends here every time: the index answers it
  // without reading the directory again.
  if (std::optional<std::vector<std::string>> spellings = UnusualSpellings(directory, key)) {
    return BestUsableSpelling(directory, std::move(*spellings), key, status);
  }
  return ScanForName(directory, key, status);
}

DosResult<ResolvedPath> Resolve(std::string_view dos_path) {
  // DOS paths end at their first NUL; a NUL inside would let the host see a different name.
  if (dos_path.find('\0') != std::string_view::npos) return DosError::PathNotFound;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    if (UpperAscii(dos_path.substr(0, 1))[0] != kOnlyDrive) return DosError::InvalidDrive;
    dos_path.remove_prefix(2);
  }
  bool rooted = !dos_path.empty() && IsSeparator(dos_path.front());
  std::vector<std::string_view> components = Components(dos_path);
  // A device is there in every directory, even a missing one.
  if (!components.empty()) {
    if (DeviceKind device = DeviceForName(components.back()); device != DeviceKind::None) {
      return DeviceAnswer(device);
    }
  }
  DosResult<std::string> start = StartDirectory(rooted);
  if (!start) return start.error();
  std::string directory = *start;
  std::string prefix = PrefixKey(components);
  size_t first = 0;
  bool walked = false;
  if (components.size() > 1) {
    if (std::optional<std::string> cached = CachedDirectory(*start, prefix)) {
      directory = std::move(*cached);
      first = components.size() - 1;
    } else {
      walked = true;
    }
  }
  for (size_t i = first; i < components.size(); ++i) {
    if (walked && i + 1 == components.size()) RememberDirectory(*start, prefix, directory);
    std::string_view component = components[i];
    bool last = i + 1 == components.size();
    if (component == ".") continue;
    if (component == "..") {
      directory = ParentOf(directory);
      continue;
    }
    std::string name = NormalForm(component);
    if (IsUnusableName(name)) return last ? DosError::FileNotFound : DosError::PathNotFound;
    struct stat status;
    std::optional<std::string> host_name = FindHostName(directory, name, true, &status);
    if (last) {
      ResolvedPath resolved;
      resolved.host_path = JoinHost(directory, host_name ? *host_name : name);
      resolved.exists = host_name.has_value();
      resolved.is_directory = host_name && S_ISDIR(status.st_mode);
      return resolved;
    }
    if (!host_name || !S_ISDIR(status.st_mode)) return DosError::PathNotFound;
    directory = JoinHost(directory, *host_name);
  }
  return DirectoryAnswer(directory);
}

}  // namespace dos::host
