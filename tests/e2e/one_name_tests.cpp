// One DOS name names one host file, in every process and at every moment: both programs, run on
// real temporary directories whose host names DOS cannot tell apart (a trailing full stop or
// blank, a twin spelling in another case, a link, a bind mount). A run that cannot be sure
// which directory a name means refuses before anything changes; a run that goes ahead touches
// nothing but the zero-byte files of its source and the empty copies it makes. Every case
// compares the whole tree before and after and checks the exit status.
#include <gtest/gtest.h>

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
using namespace std::string_literals;
using testing_support::CheckOnlyMoves;
using testing_support::ExpectErrorReport;
using testing_support::ExpectUnchanged;
using testing_support::FullReport;
using testing_support::kDeleting;
using testing_support::kFinding;
using testing_support::kMoving;
using testing_support::kPellaxo;
using testing_support::kPelluxo;
using testing_support::Mounted;
using testing_support::MoveCheck;
using testing_support::Program;
using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::ReportHead;
using testing_support::ReportTail;
using testing_support::RunMover;
using testing_support::RunResult;
using testing_support::Snapshot;
using testing_support::TakeSnapshot;
using testing_support::TargetOf;
using testing_support::TempDir;
using testing_support::WriteFile;
using Faults = std::vector<std::string>;

constexpr int kExitAfterError = 1;
const std::vector<Program> kBothPrograms = {kPellaxo, kPelluxo};

// A directory holding what a move would take (two zero-byte files) and what it must never take
// (a file with data); its name is the only thing that differs between the cases.
void MakeSourceLike(const fs::path& directory) {
  fs::create_directories(directory);
  WriteFile(directory / "EMPTY.TXT", "");
  WriteFile(directory / "B", "");
  WriteFile(directory / "DATA.BIN", "data");
}

// {R} in a case's text is the sandbox root.
std::string Fill(std::string text, const fs::path& root) {
  for (size_t at; (at = text.find("{R}")) != std::string::npos;) text.replace(at, 3, root.string());
  return text;
}

struct RefusedCase {
  std::string label;
  std::function<void(const fs::path& root)> make;  // the tree, under the sandbox root
  std::string here;                                // the current directory, relative to the root
  std::string source;                              // the command tail; {R} is the root
  std::string message;
};

// Each run ends at the listing step with an error report, exit status 1, and not one entry of
// the tree changed: no file was created, deleted or written.
void ExpectRefusedBeforeTheListing(const std::vector<RefusedCase>& cases) {
  for (const RefusedCase& c : cases) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(c.label + " (" + program.name + ")");
      TempDir root;
      c.make(root.path());
      std::string source = Fill(c.source, root.path());
      Snapshot before = TakeSnapshot(root.path());

      RunResult result = RunMover(program, root.path() / c.here, source);

      ExpectErrorReport(result.output, ReportHead(TargetOf(source)), program, c.message);
      EXPECT_EQ(result.exit_code, kExitAfterError);
      EXPECT_EQ(result.error_output, "");
      ExpectUnchanged(before, root.path());
    }
  }
}

// A host name that ends in a full stop or a blank is no DOS name: DOS drops that padding from
// what is written, so `src.` would be reached as `SRC`, which is another directory.
TEST(OneName, PaddedHostNamesAreReachedByNoDosText) {
  ExpectRefusedBeforeTheListing({
      {"current directory src. beside the source src",
       [](const fs::path& root) {
         MakeSourceLike(root / "src");
         fs::create_directory(root / "src.");
       },
       "src.", "{R}/src", "Path not found"},
      {"current directory 'src ' beside the source src",
       [](const fs::path& root) {
         MakeSourceLike(root / "src");
         fs::create_directory(root / "src ");
       },
       "src ", "{R}/src", "Path not found"},
      {"current directory src. with no src beside it",
       [](const fs::path& root) {
         MakeSourceLike(root / "other");
         fs::create_directory(root / "src.");
       },
       "src.", "{R}/other", "Path not found"},
      {"source data. beside data",
       [](const fs::path& root) {
         MakeSourceLike(root / "data");
         MakeSourceLike(root / "data.");
         fs::create_directory(root / "dest");
       },
       "dest", "{R}/data.", "Path not found"},
      {"source 'data ' beside data",
       [](const fs::path& root) {
         MakeSourceLike(root / "data");
         MakeSourceLike(root / "data ");
         fs::create_directory(root / "dest");
       },
       "dest", "{R}/data ", "Path not found"},
      {"source data. with no data beside it",
       [](const fs::path& root) {
         MakeSourceLike(root / "data.");
         fs::create_directory(root / "dest");
       },
       "dest", "{R}/data.", "Path not found"},
      {"source below a padded directory",
       [](const fs::path& root) {
         MakeSourceLike(root / "p" / "src");
         MakeSourceLike(root / "p." / "src");
         fs::create_directory(root / "dest");
       },
       "dest", "{R}/p./src", "Path not found"},
  });
}

// Two host entries that differ only in case are one DOS name, so the name is ambiguous and
// names neither of them; a link counts as what it points to.
TEST(OneName, CaseTwinsNameNothing) {
  ExpectRefusedBeforeTheListing({
      {"current directory dest with a sibling DEST",
       [](const fs::path& root) {
         MakeSourceLike(root / "src");
         fs::create_directory(root / "dest");
         MakeSourceLike(root / "DEST");
       },
       "dest", "{R}/src", "Path not found"},
      {"current directory work with a link WORK to the source",
       [](const fs::path& root) {
         MakeSourceLike(root / "src");
         fs::create_directory(root / "work");
         fs::create_directory_symlink("src", root / "WORK");
       },
       "work", "{R}/src", "Path not found"},
      {"current directory below a twin",
       [](const fs::path& root) {
         MakeSourceLike(root / "src");
         fs::create_directories(root / "x" / "dest");
         fs::create_directories(root / "X" / "dest");
       },
       "x/dest", "{R}/src", "Path not found"},
      {"source data with a twin DATA",
       [](const fs::path& root) {
         MakeSourceLike(root / "data");
         MakeSourceLike(root / "DATA");
         fs::create_directory(root / "dest");
       },
       "dest", "{R}/data", "Path not found"},
      {"source Data written in another case than either twin",
       [](const fs::path& root) {
         MakeSourceLike(root / "data");
         MakeSourceLike(root / "DATA");
         fs::create_directory(root / "dest");
       },
       "dest", "{R}/Data", "Path not found"},
      {"source below a twin",
       [](const fs::path& root) {
         MakeSourceLike(root / "p" / "src");
         MakeSourceLike(root / "P" / "src");
         fs::create_directory(root / "dest");
       },
       "dest", "{R}/p/src", "Path not found"},
      {"source with a twin that is a file",
       [](const fs::path& root) {
         MakeSourceLike(root / "data");
         WriteFile(root / "DATA", "");
         fs::create_directory(root / "dest");
       },
       "dest", "{R}/data", "Path not found"},
      {"source is a link to a twin of the current directory",
       [](const fs::path& root) {
         fs::create_directory(root / "dest");
         MakeSourceLike(root / "DEST");
         fs::create_directory_symlink("DEST", root / "src");
       },
       "dest", "{R}/src", "Path not found"},
  });
}

struct UniqueCase {
  std::string source;   // host names, relative to the root
  std::string written;  // the source as the command tail writes it
  std::string here;
};

// Names that are no 8.3 names, or that differ in case from what is written, still name their
// one directory when nothing else shares their DOS spelling: the run goes ahead and moves.
TEST(OneName, UniqueNamesInAnyCaseStillWork) {
  const std::vector<UniqueCase> cases = {
      {"SrcDir", "srcdir", "dest"},
      {"src", "SRC", "Dest.Folder.Long"},
      {"a-long-source-name", "A-Long-Source-Name", "dest"},
      {"Outer/inner", "outer/INNER", "dest"},
      {"src", "src/", "DEST"},
      {"src", "./src/./", "dest"},
  };
  for (const UniqueCase& c : cases) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(c.written + " from " + c.here + " (" + program.name + ")");
      TempDir root;
      MakeSourceLike(root.path() / c.source);
      fs::create_directories(root.path() / c.here);
      std::string source = (root.path() / c.written).string();
      Snapshot before = TakeSnapshot(root.path());

      RunResult result = RunMover(program, root.path() / c.here, source);

      EXPECT_EQ(result.output, FullReport(program, TargetOf(source), 2));
      EXPECT_EQ(result.exit_code, 0);
      MoveCheck check = CheckOnlyMoves(before, TakeSnapshot(root.path()), c.source, c.here);
      EXPECT_EQ(check.faults, Faults{});
      EXPECT_EQ(check.moved, 2);
    }
  }
}

// A source that is no directory is an error, not an empty directory: the user must be able to
// tell a typing mistake from a directory without zero-byte files.
TEST(OneName, SourceThatIsNoDirectoryIsPathNotFound) {
  auto stage = [](const fs::path& root) {
    MakeSourceLike(root / "src");
    fs::create_directory(root / "dest");
  };
  ExpectRefusedBeforeTheListing({
      {"missing directory", stage, "dest", "{R}/missing", "Path not found"},
      {"missing directory on the way", stage, "dest", "{R}/missing/src", "Path not found"},
      {"a file with data", stage, "dest", "{R}/src/DATA.BIN", "Path not found"},
      {"a zero-byte file", stage, "dest", "{R}/src/EMPTY.TXT", "Path not found"},
      {"wildcard *", stage, "dest", "{R}/*", "Path not found"},
      {"wildcard ?", stage, "dest", "{R}/s?c", "Path not found"},
      {"wildcard in a directory on the way", stage, "dest", "{R}/../*/src", "Path not found"},
      {"a device", stage, "dest", "NUL", "Path not found"},
      {"a drive that does not exist", stage, "dest", "D:\\SRC", "Path not found"},
  });
}

// The source seen through a bind mount is still the current directory: identity is the device
// and inode of the directory, never its spelling.
TEST(OneName, BindMountOfTheCurrentDirectoryIsTheCurrentDirectory) {
  for (const Program& program : kBothPrograms) {
    for (bool run_in_the_mount : {false, true}) {
      SCOPED_TRACE(program.name + (run_in_the_mount ? " run in the mount" : " run beneath it"));
      TempDir root;
      MakeSourceLike(root.path() / "dest");
      fs::create_directory(root.path() / "view");
      Mounted view = Mounted::Bind(root.path() / "dest", root.path() / "view");
      if (!view.ok()) GTEST_SKIP() << view.error();
      fs::path here = root.path() / (run_in_the_mount ? "view" : "dest");
      std::string source = (root.path() / (run_in_the_mount ? "dest" : "view")).string();
      Snapshot before = TakeSnapshot(root.path() / "dest");

      RunResult result = RunMover(program, here, source);

      ExpectErrorReport(result.output, ReportHead(TargetOf(source)), program,
                        "Source is the current directory");
      EXPECT_EQ(result.exit_code, kExitAfterError);
      ExpectUnchanged(before, root.path() / "dest");
    }
  }
}

// A program installed in `bin.` must not take `bin\COMMAND.COM` for its own interpreter: its
// directory has no DOS name, so there is no default COMSPEC, and the run ends as for an
// interpreter that cannot be started.
TEST(OneName, ProgramInPaddedDirectoryStartsNoOtherInterpreter) {
  for (const Program& program : kBothPrograms) {
    for (std::string installed : {"bin.", "bin "}) {
      SCOPED_TRACE(program.name + " installed in '" + installed + "'");
      TempDir root;
      MakeSourceLike(root.path() / "src");
      fs::create_directory(root.path() / "dest");
      fs::create_directory(root.path() / installed);
      for (const std::string& file : {program.file, program.interpreter}) {
        fs::copy_file(testing_support::BuiltProgram(file), root.path() / installed / file);
      }
      // The other directory's interpreter would leave a mark and delete the source's files.
      fs::create_directory(root.path() / "bin");
      fs::path mark = root.path() / "bin" / "STARTED";
      WriteFile(root.path() / "bin" / program.interpreter,
                "#!/bin/sh\ntouch '" + mark.string() + "'\nrm -f '" +
                    (root.path() / "src").string() + "'/*\n");
      fs::permissions(root.path() / "bin" / program.interpreter, fs::perms::owner_all);
      std::string source = (root.path() / "src").string();
      Snapshot before = TakeSnapshot(root.path());

      RunResult result = RunMover(program, root.path() / "dest", source, {},
                                  (root.path() / installed / program.file).string());

      ExpectErrorReport(result.output, ReportHead(TargetOf(source)), program,
                        "Illegal function call");
      EXPECT_EQ(result.exit_code, kExitAfterError);
      EXPECT_FALSE(fs::exists(mark));
      ExpectUnchanged(before, root.path());
    }
  }
}

struct ListingLookalike {
  std::string name;          // a host file in the current directory, holding the user's data
  bool is_the_listing_file;  // DOS reaches it as DIR1.LST
};

// Only a file that DOS reaches as DIR1.LST stops the run; one that merely looks like it (a
// trailing blank, a blank inside, a trailing full stop) is no DOS name at all, so the
// interpreter's `> DIR1.LST` makes a file of its own and the user's file keeps every byte.
TEST(OneName, FileSpelledLikeTheListingFileKeepsItsBytes) {
  const std::string kUserData = "my own notes\r\n\x1a\0after"s;
  const std::vector<ListingLookalike> cases = {
      {"DIR1.LST ", false}, {"dir1 .lst", false}, {"DIR1.LST.", false}, {"dir1.lst  ", false},
      {"DIR1 .LST", false}, {" DIR1.LST", false}, {"dir1.lst", true},   {"Dir1.Lst", true},
  };
  for (const ListingLookalike& c : cases) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE("'" + c.name + "' (" + program.name + ")");
      TempDir root;
      MakeSourceLike(root.path() / "src");
      fs::create_directory(root.path() / "dest");
      WriteFile(root.path() / "dest" / c.name, kUserData);
      std::string source = (root.path() / "src").string();
      Snapshot before = TakeSnapshot(root.path());

      RunResult result = RunMover(program, root.path() / "dest", source);

      if (c.is_the_listing_file) {
        ExpectErrorReport(result.output, ReportHead(TargetOf(source)), program,
                          "File already exists");
        EXPECT_EQ(result.exit_code, kExitAfterError);
        ExpectUnchanged(before, root.path());
      } else {
        EXPECT_EQ(result.output, FullReport(program, TargetOf(source), 2));
        EXPECT_EQ(result.exit_code, 0);
        MoveCheck check = CheckOnlyMoves(before, TakeSnapshot(root.path()), "src", "dest");
        EXPECT_EQ(check.faults, Faults{});
        EXPECT_EQ(check.moved, 2);
      }
      EXPECT_EQ(ReadFile(root.path() / "dest" / c.name), kUserData);
    }
  }
}

struct CountCase {
  std::string label;
  std::vector<std::pair<std::string, std::string>> source;       // name, content
  std::vector<std::pair<std::string, std::string>> destination;  // already there
  std::vector<std::string> env;
  std::string delete_phase_output;  // what the interpreter says while deleting
  int moved;                        // the count line: names really moved
};

// The printed count is the number of names whose empty file stands here and whose source was
// gone after its delete command; a name passed over or a source kept is not one of them.
TEST(OneName, CountCountsOnlyNamesReallyMoved) {
  const std::vector<CountCase> cases = {
      {"all moved", {{"A.TXT", ""}, {"B.TXT", ""}, {"C.TXT", ""}}, {}, {}, "", 3},
      {"a file with data here passes its name over",
       {{"A.TXT", ""}, {"B.TXT", ""}, {"C.TXT", ""}},
       {{"B.TXT", "precious"}},
       {},
       "",
       2},
      {"every name passed over",
       {{"A.TXT", ""}, {"B.TXT", ""}},
       {{"A.TXT", "1"}, {"b.txt", "2"}},
       {},
       "",
       0},
      {"an empty file already here is no reason to keep the source",
       {{"A.TXT", ""}, {"B.TXT", ""}},
       {{"A.TXT", ""}},
       {},
       "",
       2},
      {"a delete the interpreter refuses",
       {{"A.TXT", ""}, {"KEPT.TXT", ""}, {"Z.TXT", ""}},
       {},
       {"PELL_SCRIPTED_DOS=delete@KEPT.TXT=5"},
       "Access denied\r\n",
       2},
  };
  for (const CountCase& c : cases) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(c.label + " (" + program.name + ")");
      TempDir root;
      fs::create_directory(root.path() / "src");
      fs::create_directory(root.path() / "dest");
      for (const auto& [name, content] : c.source) WriteFile(root.path() / "src" / name, content);
      for (const auto& [name, content] : c.destination) {
        WriteFile(root.path() / "dest" / name, content);
      }
      std::string source = (root.path() / "src").string();
      Snapshot before = TakeSnapshot(root.path());

      RunResult result = RunMover(program, root.path() / "dest", source, c.env);

      EXPECT_EQ(result.output, ReportHead(TargetOf(source)) + std::string(kFinding) +
                                   std::string(kMoving) + std::string(kDeleting) +
                                   c.delete_phase_output + ReportTail(program, c.moved));
      // Every file of the source moved, or some left there: 0 or 2.
      EXPECT_EQ(result.exit_code, c.moved == static_cast<int>(c.source.size()) ? 0 : 2);
      MoveCheck check = CheckOnlyMoves(before, TakeSnapshot(root.path()), "src", "dest");
      EXPECT_EQ(check.faults, Faults{});
      EXPECT_EQ(check.moved, c.moved);
      for (const auto& [name, content] : c.destination) {
        EXPECT_EQ(ReadFile(root.path() / "dest" / name), content) << name;
      }
    }
  }
}

// A disk that fills while the interpreter writes the listing: the listing is incomplete, so
// the interpreter removes it and the program finds no listing to work from. Moving the first
// part of a listing as if it were all of it would report success for a job half done.
TEST(OneName, ListingCutShortByAFullDiskIsNotUsed) {
  constexpr int kFiles = 2000;
  for (const Program& program : kBothPrograms) {
    SCOPED_TRACE(program.name);
    TempDir root;
    fs::create_directory(root.path() / "src");
    fs::create_directory(root.path() / "dest");
    for (int i = 0; i < kFiles; ++i) {
      WriteFile(root.path() / "src" / ("F" + std::to_string(10000 + i) + ".TXT"), "");
    }
    WriteFile(root.path() / "src" / "DATA.BIN", "data");
    // Room for a few hundred lines of the listing, not for two thousand.
    Mounted disk = Mounted::Tmpfs(root.path() / "dest", "16k");
    if (!disk.ok()) GTEST_SKIP() << disk.error();
    std::string source = (root.path() / "src").string();
    Snapshot before = TakeSnapshot(root.path());

    RunResult result = RunMover(program, root.path() / "dest", source);

    // The interpreter says on the console what went wrong; its words are its own.
    std::string head = ReportHead(TargetOf(source));
    size_t finding = result.output.find(kFinding);
    ASSERT_EQ(result.output.substr(0, head.size()), head) << result.output;
    ASSERT_NE(finding, std::string::npos) << result.output;
    EXPECT_GT(finding, head.size()) << "the interpreter said nothing about the full disk";
    ExpectErrorReport(result.output, result.output.substr(0, finding + kFinding.size()), program,
                      "File not found");
    EXPECT_EQ(result.exit_code, kExitAfterError);
    ExpectUnchanged(before, root.path());
  }
}

struct ExitCase {
  std::string label;
  std::string source;  // relative to the root
  std::vector<std::string> env;
  int exit_code;
  int moved = 0;  // a complete run: the count line
};

// The exit status tells a failure from a complete run, so that `pellaxo src && rmdir src`
// stops after a failure; the report itself is the same.
TEST(OneName, ExitStatusIsZeroOnlyAfterACompleteRun) {
  const std::vector<ExitCase> cases = {
      {"complete run", "src", {}, 0, 2},
      {"complete run that found nothing to move", "nothing", {}, 0, 0},
      {"source is the current directory", "dest", {}, kExitAfterError},
      {"missing source", "missing", {}, kExitAfterError},
      {"listing cannot be written", "src", {"PELL_SCRIPTED_DOS=create=5"}, kExitAfterError},
      {"interpreter cannot be started", "src", {"COMSPEC=/nonexistent/none.com"}, kExitAfterError},
      {"a create step refused", "src", {"PELL_SCRIPTED_DOS=open@EMPTY.TXT=5"}, kExitAfterError},
      {"a fatal message: DOS too old", "src", {"PELL_SCRIPTED_DOS=version=2.05"}, kExitAfterError},
  };
  for (const ExitCase& c : cases) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(c.label + " (" + program.name + ")");
      TempDir root;
      MakeSourceLike(root.path() / "src");
      fs::create_directory(root.path() / "dest");
      fs::create_directory(root.path() / "nothing");
      std::string source = (root.path() / c.source).string();
      RunResult result = RunMover(program, root.path() / "dest", source, c.env);
      EXPECT_EQ(result.exit_code, c.exit_code) << result.output;
      if (c.exit_code == 0) {
        EXPECT_EQ(result.output, FullReport(program, TargetOf(source), c.moved));
      }
    }
  }
}

// The interpreter, given one command with /C as the programs give it, applies the whole rule
// to every name, typed or sent: a name that two host entries equal ignoring case means neither,
// also where one of them is spelled in mixed case. Its quick answer used to take README for
// `Readme` and delete or append to it.
TEST(OneName, OneCommandInterpreterSeesMixedCaseTwins) {
  struct Command {
    std::string text;
    std::string says;
  };
  const std::vector<Command> commands = {
      {"DEL Readme", "File not found\r\n"},        {"DEL readme", "File not found\r\n"},
      {"DEL README", "File not found\r\n"},        {"DIR >> Readme", "File creation error\r\n"},
      {"DIR > readme", "File creation error\r\n"},
  };
  for (const Program& program : kBothPrograms) {
    for (const Command& command : commands) {
      SCOPED_TRACE(program.interpreter + " /C " + command.text);
      TempDir root;
      WriteFile(root.path() / "README", "upper case, with data");
      WriteFile(root.path() / "Readme", "mixed case, with data");
      Snapshot before = TakeSnapshot(root.path());

      ProgramRun run;
      run.path = testing_support::BuiltProgram(program.interpreter);
      run.args = {"/C " + command.text};
      run.working_directory = root.path();
      RunResult result = testing_support::RunProgram(run);

      EXPECT_EQ(result.output, command.says);
      ExpectUnchanged(before, root.path());
    }
  }
}

// A file of the collected name here that is no copy in its own right: a link to the source, a
// second name of the source's own file, or a link to an empty file elsewhere. Deleting the
// source would leave a dangling link or no file at all: the source stays and is not counted.
TEST(OneName, CopyThatIsNoFileOfItsOwnKeepsTheSource) {
  struct NoCopy {
    std::string label;
    std::function<void(const fs::path& root)> make;
  };
  const std::vector<NoCopy> cases = {
      {"a symbolic link to the source",
       [](const fs::path& root) { fs::create_symlink("../src/E1.TXT", root / "dest" / "E1.TXT"); }},
      {"a hard link to the source",
       [](const fs::path& root) {
         fs::create_hard_link(root / "src" / "E1.TXT", root / "dest" / "E1.TXT");
       }},
      {"a symbolic link to an empty file elsewhere",
       [](const fs::path& root) {
         WriteFile(root / "elsewhere", "");
         fs::create_symlink("../elsewhere", root / "dest" / "E1.TXT");
       }},
  };
  for (const NoCopy& c : cases) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(c.label + " (" + program.name + ")");
      TempDir root;
      fs::create_directory(root.path() / "src");
      fs::create_directory(root.path() / "dest");
      WriteFile(root.path() / "src" / "E1.TXT", "");
      WriteFile(root.path() / "src" / "E2.TXT", "");
      WriteFile(root.path() / "src" / "DATA.TXT", "data");
      c.make(root.path());
      std::string source = (root.path() / "src").string();

      RunResult result = RunMover(program, root.path() / "dest", source);

      EXPECT_TRUE(fs::exists(root.path() / "src" / "E1.TXT"));
      EXPECT_TRUE(fs::exists(fs::symlink_status(root.path() / "dest" / "E1.TXT")));
      EXPECT_EQ(fs::file_size(root.path() / "dest" / "E1.TXT"), 0u);
      EXPECT_FALSE(fs::exists(root.path() / "src" / "E2.TXT"));
      EXPECT_TRUE(fs::exists(root.path() / "dest" / "E2.TXT"));
      EXPECT_EQ(ReadFile(root.path() / "src" / "DATA.TXT"), "data");
      EXPECT_TRUE(result.output.find(program.name + " has moved  1  files.") != std::string::npos)
          << result.output;
    }
  }
}

}  // namespace
