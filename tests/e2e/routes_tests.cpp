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
using testing_support::ReportHead;
using testing_support::RunMover;
using testing_support::RunResult;
using testing_support::SnapshotTree;
using testing_support::TargetOf;
using testing_support::TempDir;
using testing_support::Tree;
using testing_support::TreeChangeTexts;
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
    // Files collected and kept: the run did not move everything it set out to.
    EXPECT_EQ(result.exit_code, 2);
  }
}

// A source at x<CR>..\MARK  TXT         0 (two host directories): in DOS form its path would end
// "\X<CR>..\MARK  TXT         0", and a listing header " Directory of C:\...\X" would end at the
// carriage return and go on as the line of a zero-byte file named ..\MARK.TXT, outside the
// current directory.
struct ControlCase {
  std::string label;
  std::function<void(const fs::path& root)> make;  // the tree: root/src, root/here at least
  std::string executable;                          // the program started from here, if set
  std::string message;                             // the error report, or "" for a whole run
  std::string written = "src";                     // the source as the command tail names it
};

// No DOS path the host DOS hands out holds a byte below 20h, so none can forge a line of the
// listing: a directory whose host path holds one, on the way or at its end, has no DOS form.
// The current directory (47h) and the program's own directory are then not found; a canonical
// name (60h) is not had, and the listing's header names the directory as the command wrote it.
TEST(Routes, NoDosPathHandedOutHoldsAControlCharacter) {
  auto source_files = [](const fs::path& directory) {
    fs::create_directories(directory);
    WriteFile(directory / "EMPTY.TXT", "");
    WriteFile(directory / "DATA.BIN", "data");
  };
  const std::vector<ControlCase> cases = {
      {"the source's real path",
       [&](const fs::path& root) {
         source_files(root / "x\r.." / "MARK  TXT         0");
         fs::create_directory_symlink("x\r../MARK  TXT         0", root / "src");
         fs::create_directory(root / "here");
         // Found "already there, empty" by a create of ..\MARK.TXT, and then deleted.
         WriteFile(root / "MARK.TXT", "");
       },
       "", ""},
      {"the source's real path, the carriage return on the way",
       [&](const fs::path& root) {
         source_files(root / "x\r" / "a");
         fs::create_directory_symlink("x\r/a", root / "src");
         fs::create_directory(root / "here");
       },
       "", ""},
      {"the current directory's path",
       [&](const fs::path& root) {
         source_files(root / "src");
         fs::create_directories(root / "h\r..");
         fs::create_directory_symlink("h\r..", root / "here");
       },
       "", "Path not found"},
      // A carriage return would end the command tail; any other control character stays in it.
      {"the source as written",
       [&](const fs::path& root) {
         source_files(root / "s\x01rc");
         fs::create_directory(root / "here");
       },
       "", "Path not found", "s\x01rc"},
      {"the program's own directory",
       [&](const fs::path& root) {
         source_files(root / "src");
         fs::create_directory(root / "here");
         fs::create_directory(root / "bin\r");
       },
       "bin\r", "Illegal function call"},
  };
  for (const ControlCase& c : cases) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(c.label + " (" + program.name + ")");
      TempDir root;
      c.make(root.path());
      std::string executable;
      if (!c.executable.empty()) {
        for (const std::string& file : {program.file, program.interpreter}) {
          fs::copy_file(testing_support::BuiltProgram(file), root.path() / c.executable / file);
        }
        executable = (root.path() / c.executable / program.file).string();
      }
      Tree before = SnapshotTree(root.path());
      std::string source = (root.path() / c.written).string();

      RunResult result = RunMover(program, root.path() / "here", source, {}, executable);

      Tree after = SnapshotTree(root.path());
      fs::path real_source = fs::canonical(root.path() / c.written);
      std::string source_files_at = fs::relative(real_source, root.path()).generic_string();
      EXPECT_EQ(TreeFaults(before, after, source_files_at,
                           fs::relative(fs::canonical(root.path() / "here"), root.path())),
                Faults{});
      if (c.message.empty()) {
        EXPECT_EQ(result.output, FullReport(program, TargetOf(source), 1));
        EXPECT_EQ(result.exit_code, 0);
      } else {
        testing_support::ExpectErrorReport(result.output, ReportHead(TargetOf(source)), program,
                                           c.message);
        EXPECT_EQ(TreeChangeTexts(before, after), Faults{});
      }
    }
  }
}

struct DotsCase {
  std::string label;
  std::string entry;   // a host directory made in p/src, holding a zero-byte file of its own
  std::string source;  // below the root
  std::string moves;   // the directory whose files move, below the root; "" when refused
};

// ". " and ".. " are DOS's padded forms of "." and "..": the step, unless the text as written
// is itself a host entry, which it could mean as well (as "src." beside "src"): then it names
// nothing, and neither the parent's files nor those of the entry move.
TEST(Routes, PaddedDotsAreStepsOnlyWhereNoEntryIsSpelledSo) {
  const std::vector<DotsCase> cases = {
      {"'.. ' with no such entry is the parent", "", "p/src/.. ", "p"},
      {"'. ' with no such entry is the directory itself", "", "p/src/. ", "p/src"},
      {"' ..' with no such entry is the parent", "", "p/src/ ..", "p"},
      {"'.. ' beside a host directory '.. '", ".. ", "p/src/.. ", ""},
      {"'. ' beside a host directory '. '", ". ", "p/src/. ", ""},
      {"' ..' beside a host directory ' ..'", " ..", "p/src/ ..", ""},
      {"'.. ' on the way beside a host directory '.. '", ".. ", "p/src/.. /src", ""},
      {"'..  ' is the parent beside a host directory '.. '", ".. ", "p/src/..  ", "p"},
  };
  for (const DotsCase& c : cases) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(c.label + " (" + program.name + ")");
      TempDir root;
      fs::create_directories(root.path() / "p" / "src");
      fs::create_directory(root.path() / "here");
      WriteFile(root.path() / "p" / "P1.TXT", "");
      WriteFile(root.path() / "p" / "P2.TXT", "");
      WriteFile(root.path() / "p" / "DATA.BIN", "data");
      WriteFile(root.path() / "p" / "src" / "S1.TXT", "");
      if (!c.entry.empty()) {
        fs::create_directories(root.path() / "p" / "src" / c.entry / "src");
        WriteFile(root.path() / "p" / "src" / c.entry / "E1.TXT", "");
        WriteFile(root.path() / "p" / "src" / c.entry / "src" / "E2.TXT", "");
      }
      Tree before = SnapshotTree(root.path());
      std::string source = (root.path() / c.source).string();

      RunResult result = RunMover(program, root.path() / "here", source);

      Tree after = SnapshotTree(root.path());
      EXPECT_EQ(TreeFaults(before, after, c.moves, "here"), Faults{});
      if (c.moves.empty()) {
        testing_support::ExpectErrorReport(result.output, ReportHead(TargetOf(source)), program,
                                           "Path not found");
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(TreeChangeTexts(before, after), Faults{});
      } else {
        size_t files = c.moves == "p" ? 2 : 1;
        EXPECT_EQ(result.output, FullReport(program, TargetOf(source), files));
        EXPECT_EQ(result.exit_code, 0);
      }
    }
  }
}

}  // namespace
