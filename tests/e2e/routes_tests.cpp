// Both programs on sources reached by other routes than a plain directory: through each kind of
// mount a user may have (a bind mount, a FUSE view, an overlay, a FAT disk). Every case records
// the whole temporary tree, checksummed, before and after the run, and holds the run to what
// no run may ever do: change or remove a file with data, lose a zero-byte file, or create
// anything outside the current directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/support/mounts.h"
#include "e2e/support/moves.h"
#include "e2e/support/report.h"
#include "e2e/support/tree_check.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FullReport;
using testing_support::kPellaxo;
using testing_support::kPelluxo;
using testing_support::Mounted;
using testing_support::Program;
using testing_support::RunMover;
using testing_support::RunResult;
using testing_support::SnapshotTree;
using testing_support::TargetOf;
using testing_support::TempDir;
using testing_support::Tree;
using testing_support::TreeFaults;
using testing_support::WriteFile;
using Faults = std::vector<std::string>;

const std::vector<Program> kBothPrograms = {kPellaxo, kPelluxo};
const std::string kLateData = "data written after the listing";

// A test's tree: the current directory `here`, the source's directory seen at `view`, and
// wherever its files really lie.
struct MountStage {
  std::string source_files;        // where the source's files really stand, from the root
  std::set<std::string> not_into;  // second views and working parts, not recorded twice
  std::optional<Mounted> mount;
};

struct MountCase {
  std::string label;
  // Whether the counts are held here too; a case-insensitive disk's moves are the matter of the
  // tests of case-insensitive lookups, this test holds it to the tree checks.
  bool counts;
  // Mounts the source's directory at root/view; what is made there after it is the source.
  std::function<MountStage(const fs::path& root, const fs::path& outside)> make;
};

const std::vector<MountCase> kMountCases = {
    {"bind mount", true,
     [](const fs::path& root, const fs::path&) {
       fs::create_directory(root / "real");
       return MountStage{"real/src", {"view"}, Mounted::Bind(root / "real", root / "view")};
     }},
    {"bindfs view", true,
     [](const fs::path& root, const fs::path&) {
       fs::create_directory(root / "real");
       return MountStage{"real/src", {"view"}, Mounted::Bindfs(root / "real", root / "view")};
     }},
    {"overlay", true,
     [](const fs::path& root, const fs::path&) {
       for (const char* part : {"lower", "upper", "work"}) fs::create_directory(root / part);
       // The upper layer records a delete with a mark of its own: the merged view is the tree.
       return MountStage{
           "view/src",
           {"upper", "work"},
           Mounted::Overlay(root / "lower", root / "upper", root / "work", root / "view")};
     }},
    {"FAT disk", true,
     [](const fs::path& root, const fs::path& outside) {
       return MountStage{"view/src", {}, Mounted::FatImage(outside / "disk.img", root / "view")};
     }},
};

// The checks themselves, on trees made by hand: each fault is named, and what a move may do
// is none.
TEST(Routes, TreeChecksNameEveryFault) {
  namespace fs = std::filesystem;
  auto file = [](uintmax_t size, uint64_t hash) {
    testing_support::TreeEntry entry;
    entry.kind = fs::file_type::regular;
    entry.size = size;
    entry.hash = hash;
    return entry;
  };
  testing_support::TreeEntry directory;
  directory.kind = fs::file_type::directory;
  const Tree before = {{"src", directory},       {"src/E.TXT", file(0, 1)},
                       {"src/KEPT", file(0, 1)}, {"src/DATA", file(4, 7)},
                       {"other", directory},     {"other/Z", file(0, 1)},
                       {"here", directory}};
  struct Case {
    std::string label;
    std::function<void(Tree&)> change;
    Faults faults;
  };
  const std::vector<Case> cases = {
      {"a move",
       [](Tree& t) {
         t.erase("src/E.TXT");
         t["here/e.txt"] = t["src/KEPT"];
       },
       {}},
      {"a listing left here", [&](Tree& t) { t["here/DIR1.LST"] = file(9, 3); }, {}},
      {"a file with data cut",
       [&](Tree& t) { t["src/DATA"] = file(0, 1); },
       {"changed src/DATA (file of 4 bytes (0000000000000007) -> file of 0 bytes)"}},
      {"a zero-byte file gone without its copy",
       [](Tree& t) { t.erase("src/E.TXT"); },
       {"gone src/E.TXT (file of 0 bytes): a zero-byte file lost"}},
      {"a zero-byte file gone from outside the source",
       [&](Tree& t) {
         t.erase("other/Z");
         t["here/Z"] = file(0, 1);
       },
       {"gone other/Z (file of 0 bytes): a zero-byte file lost"}},
      {"a copy with data is no copy",
       [&](Tree& t) {
         t.erase("src/E.TXT");
         t["here/E.TXT"] = file(1, 2);
       },
       {"gone src/E.TXT (file of 0 bytes): a zero-byte file lost"}},
      {"a file made outside the current directory",
       [&](Tree& t) { t["MARK"] = file(0, 1); },
       {"new MARK (file of 0 bytes): outside the current directory"}},
  };
  for (const Case& c : cases) {
    Tree after = before;
    c.change(after);
    EXPECT_EQ(TreeFaults(before, after, "src", "here"), c.faults) << c.label;
  }
}

// A source of two zero-byte files and one with data, on each kind of mount; the current
// directory is a plain one beside it, with a file of its own.
TEST(Routes, SourceOnAMountLosesNothing) {
  for (const MountCase& c : kMountCases) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(c.label + " (" + program.name + ")");
      TempDir root, outside;
      fs::create_directory(root.path() / "view");
      fs::create_directory(root.path() / "here");
      MountStage stage = c.make(root.path(), outside.path());
      if (!stage.mount->ok()) GTEST_SKIP() << stage.mount->error();
      fs::create_directory(root.path() / "view" / "src");
      WriteFile(root.path() / "view" / "src" / "EMPTY.TXT", "");
      WriteFile(root.path() / "view" / "src" / "B", "");
      WriteFile(root.path() / "view" / "src" / "DATA.BIN", "data");
      WriteFile(root.path() / "here" / "NOTES.TXT", "mine");
      Tree before = SnapshotTree(root.path(), stage.not_into);
      std::string source = (root.path() / "view" / "src").string();

      RunResult result = RunMover(program, root.path() / "here", source);

      Tree after = SnapshotTree(root.path(), stage.not_into);
      EXPECT_EQ(TreeFaults(before, after, stage.source_files, "here"), Faults{});
      EXPECT_EQ(result.exit_code, 0);
      if (!c.counts) continue;
      EXPECT_EQ(result.output, FullReport(program, TargetOf(source), 2));
      EXPECT_FALSE(after.contains(stage.source_files + "/EMPTY.TXT"));
      EXPECT_TRUE(after.contains("here/EMPTY.TXT"));
    }
  }
}

// A FAT disk ignores case: every spelling of a name finds its one entry, each with an inode
// number of its own (fusefat). Twins are told from the directory's entries, so each file is one
// name: the zero-byte files move in whatever case the disk keeps them, a long name stays
// invisible, and the current directory on the disk works as well as the source.
TEST(Routes, FatDiskInMixedCaseMovesEachFileOnce) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"e1.txt", ""},           {"E2.TXT", ""},       {"Mixed.Txt", ""},
      {"longfilename.txt", ""}, {"data.bin", "data"}, {"Readme", "more data"}};
  for (const Program& program : kBothPrograms) {
    for (bool here_on_the_disk : {false, true}) {
      SCOPED_TRACE(program.name + (here_on_the_disk ? ", current directory on the disk" : ""));
      TempDir root, outside;
      fs::create_directory(root.path() / "disk");
      Mounted disk = Mounted::FatImage(outside.path() / "disk.img", root.path() / "disk");
      if (!disk.ok()) GTEST_SKIP() << disk.error();
      fs::create_directory(root.path() / "disk" / "src");
      fs::path here = here_on_the_disk ? root.path() / "disk" / "here" : root.path() / "here";
      fs::create_directory(here);
      for (const auto& [name, content] : files)
        WriteFile(root.path() / "disk" / "src" / name, content);
      std::string here_files = here_on_the_disk ? "disk/here" : "here";
      Tree before = SnapshotTree(root.path(), {});
      std::string source = (root.path() / "disk" / "src").string();

      RunResult result = RunMover(program, here, source);

      Tree after = SnapshotTree(root.path(), {});
      EXPECT_EQ(TreeFaults(before, after, "disk/src", here_files), Faults{});
      EXPECT_EQ(result.output, FullReport(program, TargetOf(source), 3));
      EXPECT_EQ(result.exit_code, 0);
      for (const char* moved : {"e1.txt", "E2.TXT", "Mixed.Txt"}) {
        EXPECT_FALSE(after.contains("disk/src/" + std::string(moved))) << moved;
      }
      EXPECT_TRUE(after.contains("disk/src/longfilename.txt"));
      for (const char* copy : {"E1.TXT", "E2.TXT", "MIXED.TXT"}) {
        EXPECT_TRUE(fs::exists(here / copy)) << copy;
      }
    }
  }
}

// A foreign interpreter in COMSPEC: it has the real one run each command, and once the
// listing is written it appends data to `written`, beneath the view the run works through.
void WriteListingHook(const fs::path& script, const std::string& interpreter,
                      const std::vector<fs::path>& written) {
  std::string text = "#!/bin/sh\n'" + interpreter + "' \"$@\"\nstatus=$?\n";
  text += "case \"$1\" in *\"> DIR1.LST\"*)\n";
  for (const fs::path& file : written)
    text += "  printf '%s' '" + kLateData + "' >> '" + file.string() + "'\n";
  text += ";;\nesac\nexit $status\n";
  WriteFile(script, text);
  fs::permissions(script, fs::perms::owner_all);
}

// Through FUSE the kernel keeps each file's attributes for a while (bindfs: a second by
// default; here for the whole run) and answers a plain look from them. Data written beneath
// the view after the listing showed a file empty must still keep it: the look before each
// delete asks the file system itself.
TEST(Routes, DataWrittenBeneathAFuseViewAfterTheListingIsKept) {
  constexpr int kFiles = 20;
  for (const Program& program : kBothPrograms) {
    SCOPED_TRACE(program.name);
    TempDir root, view_point;
    fs::create_directories(root.path() / "real" / "src");
    fs::create_directories(root.path() / "here");
    fs::create_directories(root.path() / "bin");
    std::vector<fs::path> written;
    for (int i = 0; i < kFiles; ++i) {
      std::string name = "F" + std::to_string(100 + i) + ".TXT";
      WriteFile(root.path() / "real" / "src" / name, "");
      if (i % 2 == 0) written.push_back(root.path() / "real" / "src" / name);
    }
    WriteListingHook(root.path() / "bin" / "HOOK.COM",
                     testing_support::BuiltProgram(program.interpreter), written);
    Mounted view = Mounted::Bindfs(root.path() / "real", view_point.path(),
                                   "attr_timeout=600,entry_timeout=600");
    if (!view.ok()) GTEST_SKIP() << view.error();
    Tree expected = SnapshotTree(root.path());
    for (const fs::path& file : written) {
      std::string path = fs::relative(file, root.path()).generic_string();
      expected[path] = testing_support::WithContent(expected[path], kLateData);
    }
    std::string source = (view_point.path() / "src").string();

    RunResult result =
        RunMover(program, root.path() / "here", source,
                 {"COMSPEC=" + testing_support::DosPathOf(root.path() / "bin" / "HOOK.COM")});

    Tree after = SnapshotTree(root.path());
    EXPECT_EQ(TreeFaults(expected, after, "real/src", "here"), Faults{});
    EXPECT_EQ(result.output, FullReport(program, TargetOf(source), kFiles - written.size()));
    EXPECT_EQ(result.exit_code, 0);
  }
}

}  // namespace
