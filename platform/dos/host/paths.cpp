// DOS paths to host paths: drive C: is the host root, and each component, its padding dropped,
// names the one host entry whose name equals it ignoring ASCII case, or nothing at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/ascii.h"
#include "platform/dos/host/file_host.h"
#include "platform/dos/host/name_index.h"
#include "platform/dos/host/names.h"

namespace dos::host {
namespace {

constexpr char kOnlyDrive = 'C';

// The components between separators; doubled and trailing separators add none.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> components;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

std::string ParentOf(const std::string& directory) {
  size_t slash = directory.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : directory.substr(0, slash);
}

// An entry of exactly this name, of whatever kind (a dangling link counts: it is a name, and a
// twin of any other spelling), with its status as lstat gives it.
struct Entry {
  std::string name;
  struct stat status {};
};

bool LookAt(const std::string& directory, std::string name, std::vector<Entry>& found) {
  // The directory's own "." and ".." are no entries of it.
  if (name == "." || name == "..") return false;
  Entry entry{std::move(name), {}};
  if (!FreshStatus(JoinHost(directory, entry.name), false, entry.status)) return false;
  found.push_back(std::move(entry));
  return true;
}

// The directory entries as the kernel hands them out (getdents64), read in large pieces: a
// one-command interpreter reads whole parent directories for names in mixed case, and a C
// library's directory stream would take many small reads of each.
struct KernelDirent {
  uint64_t inode;
  int64_t offset;
  uint16_t length;
  uint8_t type;
  char name[1];
};
constexpr size_t kDirectoryReadSize = 32 * 1024;

// Every entry of the directory whose name is `key` ignoring case, by reading the directory.
std::vector<Entry> ScanForKey(const std::string& directory, std::string_view key) {
  std::vector<Entry> found;
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return found;
  std::unique_ptr<char[]> buffer(new char[kDirectoryReadSize]);
  std::vector<std::string> names;
  long got;
  while ((got = syscall(SYS_getdents64, fd, buffer.get(), kDirectoryReadSize)) > 0) {
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const KernelDirent*>(buffer.get() + at);
      at += entry->length;
      // Only a name of the key's length can equal it; the others are not measured whole.
      size_t length = strnlen(entry->name, key.size() + 1);
      std::string_view name(entry->name, length);
      if (length == key.size() && name != "." && name != ".." &&
          EqualsUpperIgnoringCase(name, key)) {
        names.emplace_back(name);
      }
    }
  }
  close(fd);
  for (std::string& name : names) LookAt(directory, std::move(name), found);
  return found;
}

// Every entry that equals `key` ignoring case, by the directory's index: the two plain spellings
// looked at directly, the unusual ones as the index knows them. nullopt without an index, and
// where more than one spelling answered: on a file system that ignores case (FAT, a
// case-folding directory) every spelling of one entry is found, each perhaps with an inode
// number of its own, and only the directory's own entries can tell twins.
std::optional<std::vector<Entry>> IndexedEntriesEqualTo(const std::string& directory,
                                                        const struct stat& identity,
                                                        std::string_view key) {
  std::optional<std::vector<std::string>> unusual = UnusualSpellings(directory, identity, key);
  if (!unusual) return std::nullopt;
  std::vector<Entry> found;
  std::string lower = LowerAscii(key);
  LookAt(directory, std::string(key), found);
  if (lower != key) LookAt(directory, std::move(lower), found);
  for (std::string& name : *unusual) LookAt(directory, std::move(name), found);
  if (found.size() > 1) return std::nullopt;
  return found;
}

// Every entry that equals `key` ignoring case: by the index where it answers, else by one read
// of the directory.
std::vector<Entry> EntriesEqualTo(const std::string& directory, const struct stat& identity,
                                  std::string_view key) {
  std::optional<std::vector<Entry>> indexed = IndexedEntriesEqualTo(directory, identity, key);
  return indexed ? std::move(*indexed) : ScanForKey(directory, key);
}

// The host directory a walk starts in. The working directory is asked for with a buffer of the
// usual length first: one of the longest a path can have would be a page of stack to touch.
DosResult<std::string> StartDirectory(bool rooted) {
  if (rooted) return std::string("/");
  std::string directory(256, '\0');
  while (getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE || directory.size() >= PATH_MAX) return DosError::PathNotFound;
    directory.resize(directory.size() * 2);
  }
  directory.resize(std::strlen(directory.c_str()));
  return directory;
}

// Whether a padded text, as it stands or with only its trailing blanks gone ("DATA." of
// "DATA.  "), equals a host entry other than the one its normal form names.
bool NamesAnEntryAsWritten(const std::string& directory, const struct stat& identity,
                           std::string_view component, std::string_view normal) {
  std::string_view trimmed = component.substr(0, component.find_last_not_of(' ') + 1);
  return !EntriesEqualTo(directory, identity, UpperAscii(component)).empty() ||
         (trimmed.size() != component.size() && trimmed.size() != normal.size() &&
          !EntriesEqualTo(directory, identity, UpperAscii(trimmed)).empty());
}

// A component that cannot name a host entry: only padding, a wildcard, a control character (no
// DOS name holds one, so no DOS path handed out may: a carriage return in it would end a line of
// a listing and start another), or one of the names every host directory holds for itself and
// its parent.
bool IsUnusableName(std::string_view normal_name) {
  return normal_name.empty() || HasWildcards(normal_name) ||
         std::any_of(normal_name.begin(), normal_name.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; }) ||
         normal_name == "." || normal_name == "..";
}

// A path component as written, and its normal form: worked out once, for every question a walk
// asks of the component.
struct Component {
  std::string_view written;
  std::string normal;
};

Component ComponentOf(std::string_view written) {
  return Component{written, NormalForm(written)};
}

// "." and ".." are steps of a walk, never names of entries, also padded (". ", ".. ", " .."). A
// padded one whose text as written is itself a host entry (a directory called ".. ") could mean
// that entry as well as the step, so it means neither, as any padded name would.
enum class Step { None, Here, Up, Ambiguous };

Step StepOf(const std::string& directory, const Component& component) {
  std::string_view written = component.written;
  bool here = written.substr(0, written.find_last_not_of(' ') + 1) == ".";
  if (!here && component.normal != "..") return Step::None;
  Step step = here ? Step::Here : Step::Up;
  if (written == "." || written == "..") return step;
  struct stat status;
  return FreshStatus(JoinHost(directory, written), false, status) ? Step::Ambiguous : step;
}

ResolvedPath DeviceAnswer(DeviceKind device) {
  ResolvedPath resolved;
  resolved.host_path = device == DeviceKind::Con ? "/dev/tty" : "/dev/null";
  resolved.exists = true;
  resolved.device = device;
  return resolved;
}

ResolvedPath DirectoryAnswer(std::string directory, const struct stat& status) {
  ResolvedPath resolved;
  resolved.host_path = std::move(directory);
  resolved.exists = true;
  resolved.is_directory = true;
  resolved.status = status;
  return resolved;
}


// Where a walk through the directories of a path has got to: the host directory and its status.
// A walk also notes every directory whose entries it consulted.
struct Walk {
  std::string directory;
  struct stat identity {};
  std::vector<std::pair<dev_t, ino_t>> consulted;
  uint64_t walked_at = 0;
};

// The walks to the directories this process resolved last: a run names every file through the
// same few directories, and walking from the root again for each is most of a lookup's cost. A
// remembered walk answers only while it is the answer a fresh walk would give: every directory it
// consulted has an index that has heard of no change since (a twin spelling made there, an entry
// renamed or removed), and the directory it reached is still the one at that host path (a mount
// made on the way is no change an index hears of).
constexpr size_t kRememberedWalks = 8;

struct RememberedEntry {
  std::string start;   // the host directory the walk began in
  std::string prefix;  // the path's components before the last, as written
  Walk walk;
};

std::vector<RememberedEntry>& RememberedWalks() {
  static std::vector<RememberedEntry> walks;
  return walks;
}

bool StillTheAnswer(const Walk& walk) {
  for (const auto& [device, inode] : walk.consulted) {
    std::optional<uint64_t> changed = NameIndexChangedAt(device, inode);
    if (!changed || *changed > walk.walked_at) return false;
  }
  struct stat now;
  return stat(walk.directory.c_str(), &now) == 0 && now.st_dev == walk.identity.st_dev &&
         now.st_ino == walk.identity.st_ino && S_ISDIR(now.st_mode);
}

const Walk* RememberedWalk(const std::string& start, std::string_view prefix) {
  std::vector<RememberedEntry>& walks = RememberedWalks();
  for (auto entry = walks.begin(); entry != walks.end(); ++entry) {
    if (entry->start != start || entry->prefix != prefix) continue;
    if (!StillTheAnswer(entry->walk)) {
      walks.erase(entry);
      return nullptr;
    }
    std::rotate(walks.begin(), entry, entry + 1);  // most recently used first
    return &walks.front().walk;
  }
  return nullptr;
}

// Only a walk that every index it consulted answered can be checked later; one that read a
// directory instead (no index there yet, or a file system whose changes the kernel does not
// report) is not kept.
void RememberWalk(const std::string& start, std::string_view prefix, Walk walk) {
  walk.walked_at = NameIndexClock();
  for (const auto& [device, inode] : walk.consulted) {
    if (!NameIndexChangedAt(device, inode)) return;
  }
  std::vector<RememberedEntry>& walks = RememberedWalks();
  if (walks.size() == kRememberedWalks) walks.pop_back();
  walks.insert(walks.begin(), RememberedEntry{start, std::string(prefix), std::move(walk)});
}

// The entries that rooted paths named, each with the walk to the directory holding it (that
// directory consulted too): a run asks again and again whether its current directory's DOS form
// still names it, and where its interpreter is, before every file.
constexpr size_t kRememberedEntries = 4;

struct RememberedName {
  std::string dos_path;
  NamedEntry entry;
  Walk parent;
};

std::vector<RememberedName>& RememberedNames() {
  static std::vector<RememberedName> names;
  return names;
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

bool IsVisibleName(std::string_view host_name) {
  return host_name != "." && host_name != ".." && IsValidDosName(UpperAscii(host_name)) &&
         DeviceForName(host_name) == DeviceKind::None;
}

namespace {

ComponentMatch MatchUsable(const std::string& directory, const struct stat& identity,
                           const Component& component) {
  ComponentMatch match;
  std::vector<Entry> entries = EntriesEqualTo(directory, identity, UpperAscii(component.normal));
  if (entries.size() > 1) {
    match.kind = ComponentMatch::Kind::Ambiguous;
    return match;
  }
  // Padding belongs to the text: "DATA." is "DATA", but where the host also holds an entry spelled
  // as the text stands ("data."), the text could mean either, and so it means neither.
  if (component.normal.size() != component.written.size() &&
      NamesAnEntryAsWritten(directory, identity, component.written, component.normal)) {
    match.kind = ComponentMatch::Kind::Ambiguous;
    return match;
  }
  if (entries.empty()) {
    match.host_name = component.normal;  // the name a new entry gets
    return match;
  }
  match.host_name = std::move(entries.front().name);
  match.entry = entries.front().status;
  match.status = match.entry;
  // A name that is there but is no file or directory (a dangling link, a pipe) names nothing, and
  // no new entry can be made under it either.
  bool followed = !S_ISLNK(match.status.st_mode) ||
                  FreshStatus(JoinHost(directory, match.host_name), true, match.status);
  match.kind = followed && IsDosKind(match.status) ? ComponentMatch::Kind::Found
                                                   : ComponentMatch::Kind::Occupied;
  return match;
}

}  // namespace

ComponentMatch MatchComponent(const std::string& directory, const struct stat& identity,
                              std::string_view component) {
  Component named = ComponentOf(component);
  if (IsUnusableName(named.normal)) return ComponentMatch{};
  return MatchUsable(directory, identity, named);
}

namespace {

// The answer for a path's final component, as the walk found it.
ResolvedPath FinalComponentAnswer(const Walk& walk, const ComponentMatch& match) {
  ResolvedPath resolved;
  resolved.host_path = JoinHost(walk.directory, match.host_name);
  resolved.exists = match.kind == ComponentMatch::Kind::Found;
  resolved.is_directory = resolved.exists && S_ISDIR(match.status.st_mode);
  if (resolved.exists) {
    resolved.status = match.status;
    resolved.entry = match.entry;
  }
  resolved.ambiguous = match.kind == ComponentMatch::Kind::Ambiguous;
  resolved.occupied = match.kind == ComponentMatch::Kind::Occupied;
  resolved.parent = walk.identity;
  return resolved;
}

// What one component did to a walk: a step taken ("." or ".."), a name to look up, a component
// that names nothing (an ambiguous step, an unusable name), or a directory on the way lost.
enum class Stepped { Taken, Name, NamesNothing, Lost };

Stepped TakeStep(Walk& walk, const Component& component) {
  Step step = StepOf(walk.directory, component);
  if (step == Step::Ambiguous) return Stepped::NamesNothing;
  // A padded step looked at the directory's entries: a remembered walk depends on them.
  if (step != Step::None && component.written != "." && component.written != "..") {
    walk.consulted.push_back({walk.identity.st_dev, walk.identity.st_ino});
  }
  if (step == Step::Here) return Stepped::Taken;
  if (step == Step::Up) {
    walk.directory = ParentOf(walk.directory);
    return stat(walk.directory.c_str(), &walk.identity) == 0 ? Stepped::Taken : Stepped::Lost;
  }
  return IsUnusableName(component.normal) ? Stepped::NamesNothing : Stepped::Name;
}

// Into the directory that a component before the last names; false where it names none.
bool Descend(Walk& walk, const Component& component) {
  ComponentMatch match = MatchUsable(walk.directory, walk.identity, component);
  if (match.kind != ComponentMatch::Kind::Found || !S_ISDIR(match.status.st_mode)) return false;
  walk.consulted.push_back({walk.identity.st_dev, walk.identity.st_ino});
  walk.directory = JoinHost(walk.directory, match.host_name);
  walk.identity = match.status;
  return true;
}

// Where a walk to remember once it reaches the last component's directory began, and the
// components it went through.
struct WalkToRemember {
  const std::string& start;
  std::string_view prefix;
};

// The walk from `walk` through the components from `first` on, each component's normal form
// worked out once. For a path with a final component, `parent`, when given, receives the walk to
// the directory it was looked up in, with that directory among the consulted and `started_at`,
// the clock at the start of the lookup.
DosResult<ResolvedPath> WalkFrom(Walk walk, const std::vector<std::string_view>& components,
                                 size_t first, const WalkToRemember* remember, Walk* parent,
                                 uint64_t started_at) {
  for (size_t i = first; i < components.size(); ++i) {
    const Component component = ComponentOf(components[i]);
    bool last = i + 1 == components.size();
    if (remember != nullptr && last) RememberWalk(remember->start, remember->prefix, walk);
    Stepped stepped = TakeStep(walk, component);
    if (stepped == Stepped::Lost) return DosError::PathNotFound;
    if (stepped == Stepped::NamesNothing) {
      return last ? DosError::FileNotFound : DosError::PathNotFound;
    }
    if (stepped == Stepped::Taken) continue;
    if (!last) {
      if (!Descend(walk, component)) return DosError::PathNotFound;
      continue;
    }
    ComponentMatch match = MatchUsable(walk.directory, walk.identity, component);
    if (parent != nullptr) {
      *parent = walk;
      parent->consulted.push_back({walk.identity.st_dev, walk.identity.st_ino});
      parent->walked_at = started_at;
    }
    return FinalComponentAnswer(walk, match);
  }
  return DirectoryAnswer(walk.directory, walk.identity);
}

// The walk from the host directory `start` through every component, or, where a remembered walk
// of the same components before the last is still the answer, from the directory it reached.
// A walk from `start` through more than one component is remembered.
DosResult<ResolvedPath> WalkComponents(const std::string& start,
                                       const std::vector<std::string_view>& components,
                                       Walk* parent, uint64_t started_at) {
  std::string prefix = PrefixKey(components);
  if (components.size() > 1) {
    if (const Walk* remembered = RememberedWalk(start, prefix)) {
      return WalkFrom(*remembered, components, components.size() - 1, nullptr, parent, started_at);
    }
  }
  Walk walk;
  walk.directory = start;
  if (stat(walk.directory.c_str(), &walk.identity) != 0) return DosError::PathNotFound;
  WalkToRemember remember{start, prefix};
  return WalkFrom(std::move(walk), components, 0, components.size() > 1 ? &remember : nullptr,
                  parent, started_at);
}

// Resolve, handing the walk to the final component's directory to `parent` when given.
DosResult<ResolvedPath> ResolveWalking(std::string_view dos_path, Walk* parent) {
  // DOS paths end at their first NUL; a NUL inside would let the host see a different name.
  if (dos_path.find('\0') != std::string_view::npos) return DosError::PathNotFound;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    if (UpperAscii(dos_path.substr(0, 1))[0] != kOnlyDrive) return DosError::InvalidDrive;
    dos_path.remove_prefix(2);
  }
  bool rooted = !dos_path.empty() && IsPathSeparator(dos_path.front());
  std::vector<std::string_view> components = Components(dos_path);
  // A device is there in every directory, even a missing one.
  if (!components.empty()) {
    if (DeviceKind device = DeviceForName(components.back()); device != DeviceKind::None) {
      return DeviceAnswer(device);
    }
  }
  DosResult<std::string> start = StartDirectory(rooted);
  if (!start) return start.error();
  RefreshNameIndexes();
  const uint64_t started_at = NameIndexClock();
  return WalkComponents(*start, components, parent, started_at);
}

}  // namespace

DosResult<ResolvedPath> Resolve(std::string_view dos_path) {
  return ResolveWalking(dos_path, nullptr);
}

bool MapsBack(std::string_view dos_path, const struct stat& expected) {
  std::optional<NamedEntry> named = EntryOf(dos_path);
  if (named && named->device == expected.st_dev && named->inode == expected.st_ino) return true;
  // A remembered answer that disagrees is no reason to refuse: a fresh walk decides.
  DosResult<ResolvedPath> resolved = Resolve(dos_path);
  return resolved && resolved->exists && resolved->status.st_dev == expected.st_dev &&
         resolved->status.st_ino == expected.st_ino;
}

namespace {

// The remembered answer for a rooted path, while it is the one a fresh walk would give.
std::optional<NamedEntry> RememberedEntryOf(std::string_view dos_path) {
  std::vector<RememberedName>& names = RememberedNames();
  RefreshNameIndexes();
  for (auto name = names.begin(); name != names.end(); ++name) {
    if (name->dos_path != dos_path) continue;
    if (!StillTheAnswer(name->parent)) {
      names.erase(name);
      return std::nullopt;
    }
    std::rotate(names.begin(), name, name + 1);  // most recently used first
    return names.front().entry;
  }
  return std::nullopt;
}

// Kept only where every directory consulted has an index to hear of a change in it.
void RememberEntry(std::string_view dos_path, const NamedEntry& entry, Walk parent) {
  if (parent.consulted.empty()) return;
  for (const auto& [device, inode] : parent.consulted) {
    if (!NameIndexChangedAt(device, inode)) return;
  }
  std::vector<RememberedName>& names = RememberedNames();
  if (names.size() == kRememberedEntries) names.pop_back();
  names.insert(names.begin(), RememberedName{std::string(dos_path), entry, std::move(parent)});
}

}  // namespace

std::optional<NamedEntry> EntryOf(std::string_view dos_path) {
  std::string_view path = dos_path;
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  bool rooted = !path.empty() && IsPathSeparator(path.front());
  if (rooted) {
    if (std::optional<NamedEntry> remembered = RememberedEntryOf(dos_path)) return remembered;
  }
  Walk parent;
  DosResult<ResolvedPath> resolved = ResolveWalking(dos_path, rooted ? &parent : nullptr);
  if (!resolved || !resolved->exists || resolved->device != DeviceKind::None) return std::nullopt;
  NamedEntry entry{resolved->host_path, resolved->status.st_dev, resolved->status.st_ino};
  if (rooted) RememberEntry(dos_path, entry, std::move(parent));
  return entry;
}

}  // namespace dos::host
