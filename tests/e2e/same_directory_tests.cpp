// The source is the current directory by any route a file system can make: a FUSE view
// (bindfs), an overlay's merged view of its upper layer, a bind mount. Such a view has device and
// inode numbers of its own, so the programs look for a file made here through the source; the
// run is refused before anything is listed, and not one entry of the whole tree changes (the
// file made for the look is gone again). Both programs, both directions of each route, real
// mounts (CI runs as root); a machine that cannot make the mount skips with the reason.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/support/mounts.h"
#include "e2e/support/moves.h"
#include "e2e/support/report.h"
#include "e2e/support/snapshot.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ExpectErrorReport;
using testing_support::ExpectUnchanged;
using testing_support::FullReport;
using testing_support::kPellaxo;
using testing_support::kPelluxo;
using testing_support::Mounted;
using testing_support::Program;
using testing_support::ReportHead;
using testing_support::RunMover;
using testing_support::RunResult;
using testing_support::Snapshot;
using testing_support::TakeSnapshot;
using testing_support::TargetOf;
using testing_support::TempDir;
using testing_support::WriteFile;

const std::vector<Program> kBothPrograms = {kPellaxo, kPelluxo};

// An overlay of `lower` and `upper` at `merged`, undone when it goes. `work` is overlayfs's own.
class Overlay {
 public:
  Overlay(const fs::path& lower, const fs::path& upper, const fs::path& work,
          const fs::path& merged)
      : merged_(merged) {
    std::string options =
        "lowerdir=" + lower.string() + ",upperdir=" + upper.string() + ",workdir=" + work.string();
    if (mount("overlay", merged.c_str(), "overlay", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      error_ = std::string("mount -t overlay is not permitted here: ") + std::strerror(errno);
    }
  }
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;
  ~Overlay() {
    if (mounted_) umount2(merged_.c_str(), MNT_DETACH);
  }
  bool ok() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  fs::path merged_;
  bool mounted_ = false;
  std::string error_;
};

// What a move would take (two zero-byte files) and what it must never take (data).
void MakeSourceLike(const fs::path& directory) {
  fs::create_directories(directory);
  WriteFile(directory / "EMPTY.TXT", "");
  WriteFile(directory / "B", "");
  WriteFile(directory / "DATA.BIN", "data");
}

struct Route {
  std::string label;
  std::string here;    // the current directory, relative to the root
  std::string source;  // the command tail, relative to the root
};

// Each route's run, both programs: refused with "Source is the current directory", exit status
// 1, and the whole tree as it was.
void ExpectEveryRouteRefused(const fs::path& root, const std::vector<Route>& routes) {
  for (const Route& route : routes) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(route.label + " (" + program.name + ")");
      Snapshot before = TakeSnapshot(root);
      std::string source = (root / route.source).string();

      RunResult result = RunMover(program, root / route.here, source);

      ExpectErrorReport(result.output, ReportHead(TargetOf(source)), program,
                        "Source is the current directory");
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_EQ(result.error_output, "");
      ExpectUnchanged(before, root);
    }
  }
}

TEST(SameDirectory, BindfsViewOfTheCurrentDirectoryIsTheCurrentDirectory) {
  TempDir root;
  MakeSourceLike(root.path() / "real");
  fs::create_directory(root.path() / "view");
  Mounted view = Mounted::Bindfs(root.path() / "real", root.path() / "view");
  if (!view.ok()) GTEST_SKIP() << view.error();
  ExpectEveryRouteRefused(root.path(), {{"run in the directory, the view named", "real", "view"},
                                        {"run in the view, the directory named", "view", "real"}});
}

TEST(SameDirectory, OverlayMergedViewOfItsUpperLayerIsTheCurrentDirectory) {
  TempDir root;
  fs::create_directories(root.path() / "lower");
  MakeSourceLike(root.path() / "upper");
  fs::create_directories(root.path() / "work");
  fs::create_directories(root.path() / "merged");
  Overlay overlay(root.path() / "lower", root.path() / "upper", root.path() / "work",
                  root.path() / "merged");
  if (!overlay.ok()) GTEST_SKIP() << overlay.error();
  ExpectEveryRouteRefused(root.path(),
                          {{"run in the upper layer, the merged view named", "upper", "merged"},
                           {"run in the merged view, the upper layer named", "merged", "upper"}});
}

TEST(SameDirectory, BindMountOfTheCurrentDirectoryIsTheCurrentDirectory) {
  TempDir root;
  MakeSourceLike(root.path() / "real");
  fs::create_directory(root.path() / "view");
  fs::create_directory_symlink("real", root.path() / "link");
  Mounted view = Mounted::Bind(root.path() / "real", root.path() / "view");
  if (!view.ok()) GTEST_SKIP() << view.error();
  ExpectEveryRouteRefused(root.path(), {{"run in the directory, the mount named", "real", "view"},
                                        {"run in the mount, the directory named", "view", "real"},
                                        {"a link to the directory named", "real", "link"}});
}

struct ProbeCase {
  std::string label;
  std::string rules;  // PELL_SCRIPTED_DOS
  int exit_code;
  std::string message;  // of the error report; empty: a complete run that moves both files
};

// The look made through the source is DOS 3's: before DOS 3.0 there is no "create unique file"
// and the identity alone decides (a run between two plain directories still moves). A file that
// cannot be made for the look ends the run before the listing: nothing is listed or moved.
TEST(SameDirectory, TheLookNeedsDos3AndItsFailureStopsTheRun) {
  const std::vector<ProbeCase> cases = {
      {"DOS 2.11 asks no create unique file", "version=2.11;createunique=5", 0, ""},
      {"create unique file refused", "createunique=5", 1, "Path/File access error"},
      {"create unique file finds no room", "createunique=5,x=52", 1, "Too many files"},
  };
  for (const ProbeCase& c : cases) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(c.label + " (" + program.name + ")");
      TempDir root;
      MakeSourceLike(root.path() / "src");
      fs::create_directory(root.path() / "dest");
      std::string source = (root.path() / "src").string();
      Snapshot before = TakeSnapshot(root.path());

      RunResult result =
          RunMover(program, root.path() / "dest", source, {"PELL_SCRIPTED_DOS=" + c.rules});

      EXPECT_EQ(result.exit_code, c.exit_code) << result.output;
      if (c.message.empty()) {
        EXPECT_EQ(result.output, FullReport(program, TargetOf(source), 2));
        continue;
      }
      ExpectErrorReport(result.output, ReportHead(TargetOf(source)), program, c.message);
      ExpectUnchanged(before, root.path());
    }
  }
}

}  // namespace
