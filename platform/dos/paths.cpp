// DOS paths to host paths: drive C: is the host root, and each component, its padding dropped,
// names the one host entry whose name equals it ignoring ASCII case, or nothing at all.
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

std::string ParentOf(const std::string& directory) {
  size_t slash = directory.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : directory.substr(0, slash);
}

// Whether the directory holds an entry of exactly this name, of whatever kind (a dangling link
// counts: it is a name, and a twin of any other spelling).
bool HasEntry(const std::string& directory, std::string_view name) {
  struct stat status;
  return lstat(JoinHost(directory, name).c_str(), &status) == 0;
}

// Every entry of the directory whose name is `key` ignoring case, by reading the directory.
std::optional<std::vector<std::string>> ScanForKey(const std::string& directory,
                                                   std::string_view key) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name.size() == key.size() && name != "." && name != ".." && UpperAscii(name) == key) {
      names.emplace_back(name);
    }
  }
  closedir(stream);
  return names;
}

// Every entry that equals `key` ignoring case: the two plain spellings looked at directly, the
// unusual ones from the directory's index, or, without an index, one read of the directory.
std::vector<std::string> EntriesEqualTo(const std::string& directory, std::string_view key) {
  if (std::optional<std::vector<std::string>> unusual = UnusualSpellings(directory, key)) {
    std::vector<std::string> names;
    std::string lower = LowerAscii(key);
    if (HasEntry(directory, key)) names.emplace_back(key);
    if (lower != key && HasEntry(directory, lower)) names.push_back(std::move(lower));
    for (std::string& name : *unusual) {
      if (HasEntry(directory, name)) names.push_back(std::move(name));
    }
    return names;
  }
  return ScanForKey(directory, key).value_or(std::vector<std::string>{});
}

// The fixed preference of a one-command process: the upper-case spelling, then the lower-case
// one, then whatever a read of the directory finds. When one entry alone equals the key, this is
// that entry, as the full check would say.
std::vector<std::string> PreferredEntry(const std::string& directory, std::string_view key) {
  if (HasEntry(directory, key)) return {std::string(key)};
  std::string lower = LowerAscii(key);
  if (lower != key && HasEntry(directory, lower)) return {lower};
  return ScanForKey(directory, key).value_or(std::vector<std::string>{});
}

std::vector<std::string> CandidatesFor(const std::string& directory, std::string_view key,
                                       NameChecks checks) {
  return checks == NameChecks::Full ? EntriesEqualTo(directory, key)
                                    : PreferredEntry(directory, key);
}

// Whether a padded text, as it stands or with only its trailing blanks gone ("DATA." of
// "DATA.  "), equals a host entry other than the one its normal form names.
bool NamesAnEntryAsWritten(const std::string& directory, std::string_view component,
                           std::string_view normal) {
  std::string_view trimmed = component.substr(0, component.find_last_not_of(' ') + 1);
  return !EntriesEqualTo(directory, UpperAscii(component)).empty() ||
         (trimmed.size() != component.size() && trimmed.size() != normal.size() &&
          !EntriesEqualTo(directory, UpperAscii(trimmed)).empty());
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

DosResult<std::string> StartDirectory(bool rooted) {
  if (rooted) return std::string("/");
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return DosError::PathNotFound;
  return std::string(buffer);
}

}  // namespace

NameChecks g_name_checks = NameChecks::Full;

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

bool IsVisibleName(std::string_view host_name) {
  return host_name != "." && host_name != ".." && IsValidDosName(UpperAscii(host_name)) &&
         DeviceForName(host_name) == DeviceKind::None;
}

ComponentMatch MatchComponent(const std::string& directory, std::string_view component,
                              NameChecks checks) {
  ComponentMatch match;
  std::string normal = NormalForm(component);
  if (IsUnusableName(normal)) return match;
  std::vector<std::string> names = CandidatesFor(directory, UpperAscii(normal), checks);
  if (names.size() > 1) {
    match.kind = ComponentMatch::Kind::Ambiguous;
    return match;
  }
  // Padding belongs to the text: "DATA." is "DATA", but where the host also holds an entry spelled
  // as the text stands ("data."), the text could mean either, and so it means neither.
  if (checks == NameChecks::Full && normal.size() != component.size() &&
      NamesAnEntryAsWritten(directory, component, normal)) {
    match.kind = ComponentMatch::Kind::Ambiguous;
    return match;
  }
  if (names.empty()) {
    match.host_name = std::move(normal);  // the name a new entry gets
    return match;
  }
  match.host_name = std::move(names.front());
  // A name that is there but is no file or directory (a dangling link, a pipe) names nothing, and
  // no new entry can be made under it either.
  if (stat(JoinHost(directory, match.host_name).c_str(), &match.status) != 0 ||
      !IsDosKind(match.status)) {
    match.kind = ComponentMatch::Kind::Occupied;
    return match;
  }
  match.kind = ComponentMatch::Kind::Found;
  return match;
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
  for (size_t i = 0; i < components.size(); ++i) {
    std::string_view component = components[i];
    bool last = i + 1 == components.size();
    if (component == ".") continue;
    if (component == "..") {
      directory = ParentOf(directory);
      continue;
    }
    if (IsUnusableName(NormalForm(component))) {
      return last ? DosError::FileNotFound : DosError::PathNotFound;
    }
    ComponentMatch match = MatchComponent(directory, component, g_name_checks);
    if (last) {
      ResolvedPath resolved;
      resolved.host_path = JoinHost(directory, match.host_name);
      resolved.exists = match.kind == ComponentMatch::Kind::Found;
      resolved.is_directory = resolved.exists && S_ISDIR(match.status.st_mode);
      resolved.ambiguous = match.kind == ComponentMatch::Kind::Ambiguous;
      resolved.occupied = match.kind == ComponentMatch::Kind::Occupied;
      return resolved;
    }
    if (match.kind != ComponentMatch::Kind::Found || !S_ISDIR(match.status.st_mode)) {
      return DosError::PathNotFound;
    }
    directory = JoinHost(directory, match.host_name);
  }
  return DirectoryAnswer(directory);
}

DosResult<ResolvedPath> ResolveFully(std::string_view dos_path) {
  NameChecks saved = g_name_checks;
  g_name_checks = NameChecks::Full;
  DosResult<ResolvedPath> resolved = Resolve(dos_path);
  g_name_checks = saved;
  return resolved;
}

bool SameEntry(const std::string& host_path, const struct stat& expected) {
  struct stat status;
  return stat(host_path.c_str(), &status) == 0 && status.st_dev == expected.st_dev &&
         status.st_ino == expected.st_ino;
}

bool MapsBack(std::string_view dos_path, const struct stat& expected) {
  DosResult<ResolvedPath> resolved = ResolveFully(dos_path);
  return resolved && resolved->exists && SameEntry(resolved->host_path, expected);
}

}  // namespace dos::host

namespace dos {

void SetNameChecks(NameChecks checks) { host::g_name_checks = checks; }

}  // namespace dos
