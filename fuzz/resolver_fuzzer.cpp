// Any small host tree (twin spellings, padded names, long names, links, a pipe) and any DOS path
// -> the resolver names nothing or exactly the one entry the rule says, and the DOS view of a
// directory lists exactly the entries that the rule lets their own DOS names reach.
//
// The rule, as a model of its own: a component, its padding dropped (trailing blanks of name and
// extension, a full stop before an empty extension), names the one host entry equal to it
// ignoring ASCII case; two such entries, or a padded text that as written equals another entry,
// name nothing. Host names are never padded, and a component that holds a control character
// names nothing.
//
// The same on a FAT disk (fusefat), which ignores case: any spelling finds the one entry, and the
// resolver must still tell twins only from the directory's own entries.
//
// Input: a byte choosing the disk (odd: the one that ignores case), a count byte, then per entry a
// kind byte, a parent byte and a name (a word of the vocabulary below, or up to a dozen raw bytes);
// then a byte choosing how the path starts, and the path itself, raw bytes or vocabulary words.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/invariant.h"
#include "platform/dos/files.h"
#include "platform/dos/host/host.h"
#include "platform/dos/search.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kWords = {
    "data",
    "DATA",
    "Data",
    "dATA",
    "data.",
    "DATA.",
    "data ",
    "data. ",
    "src",
    "SRC",
    "src.",
    "src ",
    "Src",
    "dir1.lst",
    "DIR1.LST",
    "DIR1.LST ",
    "dir1 .lst",
    "readme",
    "README.",
    "a-very-long-name.text",
    "A-VERY-LONG-NAME.TEXT",
    "x.y",
    "X.Y",
    "x.y.z",
    "nul",
    "NUL.TXT",
    "con",
    "Com1.x",
    "abcdefghi",
    "ABCDEFGH.IJK",
    "ab.cdef",
    "\xe9t\xe9",
    "\xc9T\xc9",
    ".hidden",
    "..dots",
    "sub",
    "SUB",
    "e",
    "E",
    "x.y ",
    "X.Y.",
    "e .x",
    "E. ",
    ". ",
    ".. ",
    " ..",
    "s\rc",
};
constexpr size_t kMostEntries = 8;
constexpr size_t kMostPath = 96;

struct Reader {
  const uint8_t* data;
  size_t size;
  bool empty() const { return size == 0; }
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

// ---- the model ----

char UpperByte(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperByte(c);
  return upper;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return Upper(a) == Upper(b);
}

std::string WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// DOS's padding of the text written: trailing blanks of the name and of the extension, and a
// full stop before an empty extension, are no part of the name.
std::string Padded(std::string_view text) {
  size_t dot = text.find('.');
  std::string name = WithoutTrailingBlanks(text.substr(0, dot));
  if (dot == std::string_view::npos) return name;
  std::string extension = WithoutTrailingBlanks(text.substr(dot + 1));
  return extension.empty() ? name : name + "." + extension;
}

bool IsDeviceName(std::string_view component) {
  std::string name = Upper(WithoutTrailingBlanks(component.substr(0, component.find('.'))));
  for (const char* device : {"NUL", "CON", "AUX", "PRN", "COM1", "COM2", "COM3", "COM4", "LPT1",
                             "LPT2", "LPT3", "CLOCK$"}) {
    if (name == device) return true;
  }
  return false;
}

bool IsDosCharacter(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsDosPart(std::string_view part, size_t longest, bool may_be_empty) {
  if (part.empty()) return may_be_empty;
  if (part.size() > longest) return false;
  return std::all_of(part.begin(), part.end(),
                     [](char c) { return IsDosCharacter(static_cast<unsigned char>(c)); });
}

// An upper-case 8.3 name: a full stop only before an extension.
bool IsEightThree(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return IsDosPart(name, 8, false);
  return IsDosPart(name.substr(0, dot), 8, false) && IsDosPart(name.substr(dot + 1), 3, false);
}

// The host directory's entries, as the kernel has them now.
std::vector<std::string> EntriesOf(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

enum class Kind { Nothing, Ambiguous, Entry, NothingOrEntry, Device, Unknown };
struct Answer {
  Kind kind = Kind::Nothing;
  std::string host_path;  // Entry, NothingOrEntry: the one entry
  bool is_directory = false;
  bool usable = true;  // the entry is a file or directory (links followed)
};

Answer Of(Kind kind) {
  Answer answer;
  answer.kind = kind;
  return answer;
}

// What one component names in a host directory.
Answer ModelComponent(const std::string& directory, std::string_view written) {
  std::string key = Padded(written);
  // No DOS name holds a wildcard or a control character.
  if (key.empty() || key.find_first_of("*?") != std::string::npos ||
      std::any_of(key.begin(), key.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    return {};
  }
  std::vector<std::string> entries = EntriesOf(directory);
  std::vector<std::string> equal;  // equal to the padded text
  bool as_written = false;         // another entry equals the text as written
  bool another_padding = false;    // another entry that pads to the same key
  for (const std::string& name : entries) {
    if (EqualIgnoringCase(name, key)) {
      equal.push_back(name);
    } else if (written != key && EqualIgnoringCase(name, written)) {
      as_written = true;
    } else if (written != key && EqualIgnoringCase(Padded(name), key)) {
      another_padding = true;
    }
  }
  if (equal.size() >= 2 || (equal.size() == 1 && as_written)) return Of(Kind::Ambiguous);
  if (equal.empty()) return {};
  Answer answer;
  answer.kind = another_padding ? Kind::NothingOrEntry : Kind::Entry;
  answer.host_path = directory + "/" + equal.front();
  struct stat status;
  answer.usable = stat(answer.host_path.c_str(), &status) == 0 &&
                  (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode));
  answer.is_directory = answer.usable && S_ISDIR(status.st_mode);
  if (!answer.usable) answer.kind = Kind::Nothing;
  return answer;
}

std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> components;
  std::string current;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) components.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) components.push_back(current);
  return components;
}

// The whole path below `base` (where the model starts); Unknown when it leaves the base, whose
// parents the model does not look at.
Answer ModelPath(const std::string& base, const std::vector<std::string>& components) {
  if (!components.empty() && IsDeviceName(components.back())) return Of(Kind::Device);
  std::string directory = base;
  size_t depth = 0;
  bool certain = true;
  for (size_t i = 0; i < components.size(); ++i) {
    const std::string& component = components[i];
    bool last = i + 1 == components.size();
    // "." and ".." are steps, never entries' names. A text that pads to them (". ", ".. ",
    // " ..") is that step, unless the text as written is itself an entry: then it could mean
    // either, and names nothing.
    std::string padded = WithoutTrailingBlanks(component) == "." ? "." : Padded(component);
    if ((padded == "." || padded == "..") && component != padded) {
      struct stat entry;
      if (lstat((directory + "/" + component).c_str(), &entry) == 0) return {};
    }
    if (padded == ".") {
      if (last && !certain) return Answer{Kind::NothingOrEntry, directory, true, true};
      continue;
    }
    if (padded == "..") {
      if (depth == 0) return Of(Kind::Unknown);
      directory = directory.substr(0, directory.rfind('/'));
      --depth;
      if (last && !certain) return Answer{Kind::NothingOrEntry, directory, true, true};
      continue;
    }
    Answer answer = ModelComponent(directory, component);
    if (last) {
      if (!certain && answer.kind == Kind::Entry) answer.kind = Kind::NothingOrEntry;
      if (!certain && answer.kind == Kind::Ambiguous) answer.kind = Kind::Nothing;
      return answer;
    }
    if (answer.kind == Kind::Unknown) return answer;
    if ((answer.kind != Kind::Entry && answer.kind != Kind::NothingOrEntry) ||
        !answer.is_directory) {
      return {};
    }
    certain = certain && answer.kind == Kind::Entry;
    directory = answer.host_path;
    ++depth;
  }
  Answer here{certain ? Kind::Entry : Kind::NothingOrEntry, directory, true, true};
  return here;
}

// ---- the tree ----

struct Tree {
  std::string base;                      // host path
  std::string base_dos;                  // the same as a rooted DOS path, "\TMP\PELL-FUZZ-..."
  std::vector<std::string> directories;  // host paths, base first
};

Tree MakeTree(const std::string& host_directory) {
  Tree made;
  made.base = fs::canonical(host_directory).string();
  made.base_dos = made.base;
  for (char& c : made.base_dos) c = c == '/' ? '\\' : UpperByte(c);
  return made;
}

const Tree& TheTree() {
  // Never destroyed: the removal at exit still needs it.
  static const Tree* tree = [] {
    char pattern[] = "/tmp/pell-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    auto* made = new Tree(MakeTree(pattern));
    std::atexit([] { fs::remove_all(TheTree().base); });
    return made;
  }();
  return *tree;
}

// A second tree on a file system that ignores case, as DOS disks do: a FAT image mounted with
// fusefat, where every spelling of a name finds its one entry (each with an inode number of
// its own) and no twin can be made. The rule is about the directory's entries, so the model
// reads them as it does anywhere; only the lookups differ. Where the image cannot be made or
// mounted (no root, no /dev/fuse, no dosfstools or fusefat), the fuzzer has the one tree.
const Tree* CaseBlindTree() {
  static const Tree* tree = []() -> const Tree* {
    if (std::getenv("RESOLVER_FUZZER_NO_FAT") != nullptr || geteuid() != 0 ||
        !fs::exists("/dev/fuse") || !fs::exists("/usr/sbin/mkfs.fat") ||
        !fs::exists("/usr/bin/fusefat")) {
      return nullptr;
    }
    char pattern[] = "/tmp/pell-fuzz-fat-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return nullptr;
    std::string root = pattern;
    fs::create_directory(root + "/disk");
    std::string make = "/usr/sbin/mkfs.fat -C '" + root + "/image' 2048 >/dev/null 2>&1";
    std::string mount =
        "/usr/bin/fusefat -o rw+ '" + root + "/image' '" + root + "/disk' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0 || std::system(mount.c_str()) != 0) return nullptr;
    static std::string mounted = root;
    std::atexit([] {
      std::string unmount = "umount -l '" + mounted + "/disk' >/dev/null 2>&1";
      if (std::system(unmount.c_str()) == 0) fs::remove_all(mounted);
    });
    return new Tree(MakeTree(root + "/disk"));
  }();
  return tree;
}

void ClearTree(const std::string& base) {
  for (const std::string& name : EntriesOf(base)) fs::remove_all(base + "/" + name);
}

std::string ReadName(Reader& in) {
  uint8_t choice = in.Byte();
  if (choice < 0xC0) return kWords[choice % kWords.size()];
  size_t length = choice % 12 + 1;
  std::string name;
  for (size_t i = 0; i < length && !in.empty(); ++i) {
    char c = static_cast<char>(in.Byte());
    name.push_back(c == '/' || c == '\0' ? 'x' : c);
  }
  if (name.empty() || name == "." || name == "..") name = "n";
  return name;
}

// Makes the entries; returns the directories among them (base first).
std::vector<std::string> BuildTree(Reader& in, const std::string& base) {
  std::vector<std::string> directories = {base};
  size_t count = in.Byte() % kMostEntries + 1;
  for (size_t i = 0; i < count && !in.empty(); ++i) {
    uint8_t kind = in.Byte() % 6;
    const std::string& parent = directories[in.Byte() % directories.size()];
    std::string path = parent + "/" + ReadName(in);
    struct stat existing;
    if (lstat(path.c_str(), &existing) == 0) continue;
    switch (kind) {
      case 0:
      case 1: {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) break;
        if (kind == 1) std::fputs("data", file);
        std::fclose(file);
        break;
      }
      case 2:
        if (mkdir(path.c_str(), 0755) == 0) directories.push_back(path);
        break;
      case 3:
        if (symlink("no-such-entry", path.c_str()) != 0) break;
        break;
      case 4:
        if (symlink(directories[i % directories.size()].c_str(), path.c_str()) != 0) break;
        break;
      default:
        if (mkfifo(path.c_str(), 0644) != 0) break;
        break;
    }
  }
  return directories;
}

std::string ReadPath(Reader& in, const Tree& tree) {
  std::string path;
  switch (in.Byte() % 3) {
    case 0:
      path = "C:" + tree.base_dos + "\\";
      break;
    case 1:
      break;  // relative: the base is the current directory
    default:
      path = tree.base + "/";
      break;
  }
  std::string rest;
  while (!in.empty() && rest.size() < kMostPath) {
    uint8_t token = in.Byte();
    if (token >= 0xE0) {
      rest += kWords[token % kWords.size()];
    } else {
      rest.push_back(static_cast<char>(token));
    }
  }
  return path + rest;
}

// ---- the checks ----

// One host entry: the same path, or (a directory reached by way of "..") the same directory.
bool SameEntry(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && S_ISDIR(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void CheckResolve(const std::string& path, const Answer& expected) {
  dos::DosResult<dos::host::ResolvedPath> resolved = dos::host::Resolve(path);
  if (std::getenv("RESOLVER_FUZZER_SAYS")) {
    std::fprintf(stderr, "path '%s': model %d '%s', resolver %s '%s'\n", path.c_str(),
                 static_cast<int>(expected.kind), expected.host_path.c_str(),
                 !resolved          ? "error"
                 : resolved->exists ? "names"
                                    : "nothing",
                 resolved ? resolved->host_path.c_str() : "");
  }
  bool names_nothing = !resolved || !resolved->exists;
  switch (expected.kind) {
    case Kind::Nothing:
      Require(names_nothing);
      break;
    case Kind::Ambiguous:
      // A final component with two meanings; on the way it is a missing directory.
      Require(names_nothing);
      Require(!resolved || resolved->ambiguous);
      break;
    case Kind::Device:
      Require(resolved && resolved->exists && resolved->device != dos::host::DeviceKind::None);
      break;
    case Kind::Entry:
    case Kind::NothingOrEntry:
      if (expected.kind == Kind::Entry) Require(!names_nothing);
      if (names_nothing) break;
      Require(resolved->device == dos::host::DeviceKind::None);
      Require(SameEntry(resolved->host_path, expected.host_path));
      Require(resolved->is_directory == expected.is_directory);
      break;
    case Kind::Unknown:
      break;
  }
}

// The DOS view of a directory: every entry whose upper-case name is an 8.3 name that reaches
// that very entry, and nothing else.
void CheckView(const std::string& dos_directory, const std::string& host_directory) {
  std::map<std::string, bool> expected;  // upper-case name -> is a directory
  for (const std::string& name : EntriesOf(host_directory)) {
    std::string upper = Upper(name);
    if (!IsEightThree(upper) || IsDeviceName(upper)) continue;
    Answer reached = ModelComponent(host_directory, upper);
    if (reached.kind == Kind::Entry && reached.host_path == host_directory + "/" + name) {
      expected[upper] = reached.is_directory;
    }
  }
  dos::DosResult<std::vector<dos::FindEntry>> found =
      dos::FindMatches(dos_directory + "\\*.*", dos::EntryDates::NotWanted);
  std::map<std::string, bool> listed;
  if (found) {
    for (const dos::FindEntry& entry : *found) {
      if (entry.name == "." || entry.name == "..") continue;
      Require(!listed.contains(entry.name));
      listed[entry.name] = (entry.attributes & dos::kAttrDirectory) != 0;
    }
  } else {
    Require(found.error() == dos::DosError::NoMoreFiles);
  }
  Require(listed == expected);
}

// The part of a path that the model walks from the base: after the base's own spelling when the
// path starts with it, else all of it (relative to the base, the current directory).
std::string Below(const std::string& path, const Tree& tree) {
  if (path.starts_with(tree.base + "/")) return path.substr(tree.base.size());
  if (path.starts_with("C:" + tree.base_dos + "\\")) return path.substr(tree.base_dos.size() + 2);
  return path.starts_with("C:") || path.starts_with("c:") ? path.substr(2) : path;
}

// A relative path that is not relative after all: rooted elsewhere, or on another drive.
bool Leaves(const std::string& path, const Tree& tree) {
  if (path.starts_with(tree.base + "/") || path.starts_with("C:" + tree.base_dos + "\\")) {
    return false;
  }
  std::string rest = path.starts_with("C:") || path.starts_with("c:") ? path.substr(2) : path;
  return (path.size() >= 2 && path[1] == ':' && UpperByte(path[0]) != 'C') ||
         (!rest.empty() && (rest[0] == '\\' || rest[0] == '/'));
}

// Another drive names nothing; the root is outside what the model looks at.
Answer NoDriveOrRoot(const std::string& path, const Tree&) {
  if (path.size() >= 2 && path[1] == ':' && UpperByte(path[0]) != 'C') return {};
  return Of(Kind::Unknown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  // An input whose first byte is odd plays on the disk that ignores case, when there is one.
  bool case_blind = size > 0 && (data[0] & 1) != 0 && CaseBlindTree() != nullptr;
  if (size > 0) in.Byte();
  const Tree& tree = case_blind ? *CaseBlindTree() : TheTree();
  ClearTree(tree.base);
  std::vector<std::string> directories = BuildTree(in, tree.base);
  std::string path = ReadPath(in, tree);
  // Relative paths start in the base; libFuzzer writes what it finds to the directory it was
  // started in, so the base is the current directory only while the layer is asked.
  fs::path started_in = fs::current_path();
  fs::current_path(tree.base);
  bool has_nul = path.find('\0') != std::string::npos;
  Answer expected =
      has_nul ? Of(Kind::Nothing) : ModelPath(tree.base, Components(Below(path, tree)));
  if (!has_nul && Leaves(path, tree)) expected = NoDriveOrRoot(path, tree);
  CheckResolve(path, expected);

  for (const std::string& directory : directories) {
    std::string dos = tree.base_dos + directory.substr(tree.base.size());
    for (size_t i = tree.base_dos.size(); i < dos.size(); ++i) {
      if (dos[i] == '/') dos[i] = '\\';
    }
    // Only a directory that its upper-case spelling reaches has a DOS view to look at.
    std::string relative = directory.substr(tree.base.size());
    Answer reached = ModelPath(tree.base, Components(Upper(relative)));
    if (reached.kind == Kind::Entry && reached.host_path == directory) {
      CheckView("C:" + Upper(dos), directory);
    }
  }
  fs::current_path(started_in);
  return 0;
}
