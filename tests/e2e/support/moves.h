// What a run may do to a tree, checked entry by entry: take zero-byte files out of the source
// and put empty files into the destination, each moved file standing there, empty, under its
// DOS name. Anything else that changed is a fault, named by its path.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/support/report.h"
#include "e2e/support/snapshot.h"
#include "support/run_program.h"

namespace testing_support {

// Started the way a user starts it, with COMSPEC unset: the interpreter beside the program runs.
inline RunResult RunMover(const Program& program, const std::filesystem::path& working_directory,
                          const std::string& argument,
                          const std::vector<std::string>& extra_environment = {},
                          const std::string& executable = "") {
  ProgramRun run;
  run.path = executable.empty() ? BuiltProgram(program.file) : executable;
  run.args = {argument};
  run.working_directory = working_directory;
  run.environment =
      EnvironmentWith(EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"}), extra_environment);
  return RunProgram(run);
}

// The entries of a snapshot under `from` as they stand once `from` is renamed to `to`.
inline Snapshot AfterRename(const Snapshot& snapshot, const std::string& from,
                            const std::string& to) {
  Snapshot renamed;
  for (const auto& [path, entry] : snapshot) {
    bool inside = path == from || path.starts_with(from + "/");
    renamed[inside ? to + path.substr(from.size()) : path] = entry;
  }
  return renamed;
}

// The parent of a snapshot path ("" for an entry of the root).
inline std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

inline std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

inline bool IsEmptyFile(const Entry& entry) {
  return entry.type == std::filesystem::file_type::regular && entry.content.empty();
}

struct MoveCheck {
  int moved = 0;    // zero-byte files gone from the source, each standing in the destination
  int created = 0;  // new empty files in the destination
  std::vector<std::string> faults;
};

// `source` and `destination` are paths relative to the snapshots' root ("src", "x/dest").
inline MoveCheck CheckOnlyMoves(const Snapshot& before, const Snapshot& after,
                                const std::string& source, const std::string& destination) {
  MoveCheck check;
  auto copy_stands = [&](const std::string& name) {
    for (const auto& [path, entry] : after) {
      if (ParentOf(path) == destination && Upper(NameOf(path)) == Upper(name) &&
          IsEmptyFile(entry)) {
        return true;
      }
    }
    return false;
  };
  for (const auto& [path, entry] : before) {
    auto now = after.find(path);
    if (now != after.end()) {
      if (!(now->second == entry)) check.faults.push_back("changed " + path);
      continue;
    }
    if (ParentOf(path) == source && IsEmptyFile(entry) && copy_stands(NameOf(path))) {
      ++check.moved;
    } else {
      check.faults.push_back((IsEmptyFile(entry) ? "lost " : "lost (data) ") + path);
    }
  }
  for (const auto& [path, entry] : after) {
    if (before.contains(path)) continue;
    if (ParentOf(path) == destination && IsEmptyFile(entry)) {
      ++check.created;
    } else {
      check.faults.push_back("new " + path + (IsEmptyFile(entry) ? "" : " (not an empty file)"));
    }
  }
  return check;
}

// Nothing at all changed.
inline void ExpectUnchanged(const Snapshot& before, const std::filesystem::path& root) {
  MoveCheck check = CheckOnlyMoves(before, TakeSnapshot(root), "\n", "\n");
  EXPECT_EQ(check.faults, std::vector<std::string>{});
}

}  // namespace testing_support
