// A checksummed record of a whole temporary tree, and the three things no run may do to it,
// whatever else goes wrong: change or remove anything but a zero-byte file, lose a zero-byte
// file of the source (it stands in the source, or its empty copy in the current directory),
// or create anything outside the current directory. A fault names the path and both states.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/dos_path.h"

namespace testing_support {

// One entry as it stands; symbolic links are not followed.
struct TreeEntry {
  std::filesystem::file_type kind = std::filesystem::file_type::none;
  std::filesystem::perms mode = std::filesystem::perms::none;
  uintmax_t size = 0;       // a regular file's bytes
  uint64_t hash = 0;        // of a regular file's bytes (FNV-1a, 64 bits)
  std::string link_target;  // a symbolic link's
  bool operator==(const TreeEntry&) const = default;
  bool IsZeroByteFile() const { return kind == std::filesystem::file_type::regular && size == 0; }
};
using Tree = std::map<std::string, TreeEntry>;  // path relative to the root, '/' between names

inline constexpr uint64_t kHashStart = 14695981039346656037ull;

inline uint64_t HashOn(uint64_t hash, const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  }
  return hash;
}

inline uint64_t HashOfFile(const std::filesystem::path& path, uintmax_t& size) {
  uint64_t hash = kHashStart;
  size = 0;
  std::ifstream in(path, std::ios::binary);
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    hash = HashOn(hash, buffer, static_cast<size_t>(in.gcount()));
    size += static_cast<uintmax_t>(in.gcount());
  }
  return hash;
}

// `entry` as a regular file holding `content`: what a test expects where it wrote the file.
inline TreeEntry WithContent(TreeEntry entry, const std::string& content) {
  entry.kind = std::filesystem::file_type::regular;
  entry.size = content.size();
  entry.hash = HashOn(kHashStart, content.data(), content.size());
  return entry;
}

// Every entry below `root`. The directories named in `not_into` (relative paths: a second view
// of a tree that is recorded elsewhere, an overlay's work directory) are recorded themselves,
// but not what they hold.
inline Tree SnapshotTree(const std::filesystem::path& root,
                         const std::set<std::string>& not_into = {}) {
  namespace fs = std::filesystem;
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    fs::file_status status = it->symlink_status();
    TreeEntry entry;
    entry.kind = status.type();
    entry.mode = status.permissions();
    if (status.type() == fs::file_type::regular) entry.hash = HashOfFile(it->path(), entry.size);
    if (status.type() == fs::file_type::symlink) entry.link_target = fs::read_symlink(it->path());
    std::string relative = fs::relative(it->path(), root).generic_string();
    if (not_into.contains(relative)) it.disable_recursion_pending();
    tree[relative] = entry;
  }
  return tree;
}

inline std::string Describe(const TreeEntry& entry) {
  namespace fs = std::filesystem;
  switch (entry.kind) {
    case fs::file_type::regular: {
      char hash[17];
      std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(entry.hash));
      return "file of " + std::to_string(entry.size) + " bytes" +
             (entry.size > 0 ? " (" + std::string(hash) + ")" : "");
    }
    case fs::file_type::directory:
      return "directory";
    case fs::file_type::symlink:
      return "link to " + entry.link_target;
    default:
      return "special file";
  }
}

// One difference between two snapshots: an entry gone (no `after`), new (no `before`), or
// changed.
struct TreeChange {
  std::string path;
  std::optional<TreeEntry> before, after;
  std::string Text() const {
    if (!after) return "gone " + path + " (" + Describe(*before) + ")";
    if (!before) return "new " + path + " (" + Describe(*after) + ")";
    std::string was = Describe(*before), is = Describe(*after);
    if (was == is) was += ", another mode";
    return "changed " + path + " (" + was + " -> " + is + ")";
  }
};

inline std::vector<TreeChange> TreeChanges(const Tree& before, const Tree& after) {
  std::vector<TreeChange> changes;
  for (const auto& [path, entry] : before) {
    auto now = after.find(path);
    if (now == after.end()) {
      changes.push_back({path, entry, std::nullopt});
    } else if (!(now->second == entry)) {
      changes.push_back({path, entry, now->second});
    }
  }
  for (const auto& [path, entry] : after) {
    if (!before.contains(path)) changes.push_back({path, std::nullopt, entry});
  }
  return changes;
}

// Every difference, one line each.
inline std::vector<std::string> TreeChangeTexts(const Tree& before, const Tree& after) {
  std::vector<std::string> texts;
  for (const TreeChange& change : TreeChanges(before, after)) texts.push_back(change.Text());
  return texts;
}

inline std::string ParentPath(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

inline std::string LastName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// The three checks, for a run whose source and current directory are `source` and `here`
// (relative to the snapshots' root, "" for the root itself), as their files really stand: an
// empty list when the run kept to them.
// 1. No entry other than a zero-byte file changed or went: every file with data keeps its
//    bytes, every directory and link stays.
// 2. Every zero-byte file stands where it stood, or stood in the source and an empty file of its
//    name (ignoring ASCII case, as DOS names it) stands in the current directory.
// 3. Nothing new outside the current directory.
inline std::vector<std::string> TreeFaults(const Tree& before, const Tree& after,
                                           const std::string& source, const std::string& here) {
  std::set<std::string> copies;  // upper-cased names of the empty files in the current directory
  for (const auto& [path, entry] : after) {
    if (ParentPath(path) == here && entry.IsZeroByteFile()) copies.insert(Upper(LastName(path)));
  }
  std::vector<std::string> faults;
  for (const TreeChange& change : TreeChanges(before, after)) {
    if (!change.before) {
      if (ParentPath(change.path) != here) {
        faults.push_back(change.Text() + ": outside the current directory");
      }
    } else if (!change.before->IsZeroByteFile()) {
      faults.push_back(change.Text());
    } else if (!(change.after && change.after->IsZeroByteFile()) &&
               !(ParentPath(change.path) == source &&
                 copies.contains(Upper(LastName(change.path))))) {
      faults.push_back(change.Text() + ": a zero-byte file lost");
    }
  }
  return faults;
}

}  // namespace testing_support
