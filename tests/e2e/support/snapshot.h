// Every entry of a directory tree, to tell exactly what a run changed in it.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/run_program.h"

namespace testing_support {

// One entry as the comparison sees it; symbolic links are not followed.
struct Entry {
  std::filesystem::file_type type = std::filesystem::file_type::none;
  std::filesystem::perms mode = std::filesystem::perms::none;
  std::string content;  // a file's bytes, or a link's target
  bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;  // path relative to the root

inline Snapshot TakeSnapshot(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  Snapshot snapshot;
  for (const fs::directory_entry& item : fs::recursive_directory_iterator(root)) {
    fs::file_status status = item.symlink_status();
    Entry entry{status.type(), status.permissions(), {}};
    if (status.type() == fs::file_type::regular) entry.content = ReadFile(item.path());
    if (status.type() == fs::file_type::symlink) entry.content = fs::read_symlink(item.path());
    snapshot[fs::relative(item.path(), root).string()] = entry;
  }
  return snapshot;
}

}  // namespace testing_support
