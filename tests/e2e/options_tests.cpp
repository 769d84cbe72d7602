// The Linux build's run options, on real temporary directories with both programs: --dry-run
// tells what a run would do and changes nothing; --verbose tells each name on standard error
// and leaves the report on standard output byte for byte as a run without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/support/foreign_interpreter.h"
#include "e2e/support/moves.h"
#include "e2e/support/report.h"
#include "e2e/support/tree_check.h"
#include "support/run_program.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::ForeignInterpreter;
using testing_support::FullReport;
using testing_support::kFinding;
using testing_support::kListingFile;
using testing_support::kPellaxo;
using testing_support::kPelluxo;
using testing_support::Program;
using testing_support::ProgramRun;
using testing_support::ReportHead;
using testing_support::RunResult;
using testing_support::SnapshotTree;
using testing_support::TargetOf;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::Tree;
using testing_support::TreeChangeTexts;
using testing_support::UsedRows;
using testing_support::WriteFile;
using testing_support::ZeroByteLine;
using Files = std::vector<std::pair<std::string, std::string>>;  // name, content
using Lines = std::vector<std::string>;

const std::vector<Program> kBothPrograms = {kPellaxo, kPelluxo};

constexpr std::string_view kDataHere = "a file with data of that name stands here";
constexpr std::string_view kRefusedName = "the file-name rules refuse the name";

// A source and a current directory side by side under one root.
struct Trees {
  Files source;
  Files here;
  std::vector<std::string> environment;  // PELL_SCRIPTED_DOS=... for a scripted run
  std::string foreign_listing;           // what a foreign interpreter lists; empty: ours list
};

struct Staged {
  fs::path here;
  std::string source;
  std::vector<std::string> environment;
};

// The trees afresh under `root`, which is emptied first: each run staged there has the same
// paths, so that the reports of two runs compare byte for byte.
Staged Stage(const TempDir& root, const Trees& trees) {
  for (const fs::directory_entry& entry : fs::directory_iterator(root.path())) {
    fs::remove_all(entry.path());
  }
  fs::create_directory(root.path() / "src");
  fs::create_directory(root.path() / "dest");
  for (const auto& [name, content] : trees.source) WriteFile(root.path() / "src" / name, content);
  for (const auto& [name, content] : trees.here) WriteFile(root.path() / "dest" / name, content);
  Staged staged{root.path() / "dest", (root.path() / "src").string(), trees.environment};
  if (!trees.foreign_listing.empty()) {
    staged.environment.push_back("COMSPEC=" +
                                 ForeignInterpreter(root.path() / "bin", trees.foreign_listing));
  }
  return staged;
}

RunResult RunWith(const Program& program, const Staged& staged, std::vector<std::string> args) {
  ProgramRun run;
  run.path = BuiltProgram(program.file);
  args.push_back(staged.source);
  run.args = args;
  run.working_directory = staged.here;
  run.environment = testing_support::EnvironmentWith(
      testing_support::EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"}), staged.environment);
  return testing_support::RunProgram(run);
}

std::string CrLfLines(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// What a dry run prints: the report up to the collection, then a line per name and the count.
std::string DryRunReport(const Program& program, const std::string& source, const Lines& lines,
                         int would_move) {
  return ReportHead(TargetOf(source)) + std::string(kFinding) +
         "Dry run: DIR1.LST was made here for the listing and removed, as in a run.\r\n"
         "Nothing else is created here, and no source is deleted.\r\n\r\n" +
         CrLfLines(lines) + "\r\n" + program.name + " would move  " + std::to_string(would_move) +
         "  files.\r\n"
         "The interpreter may still refuse a delete, which no dry run can foresee;\r\n"
         "such a file would stay in the source.\r\n";
}

struct DryRunCase {
  std::string label;
  Trees trees;
  Lines lines;
  int would_move;
  int exit_code;
};

// The listing is made and removed as in a run; the tree is the same before and after, whatever
// the run would have done, and the options may come in either order.
TEST(Options, DryRunTellsEachNameAndChangesNothing) {
  const std::vector<DryRunCase> cases = {
      {"all would move",
       {{{"A.TXT", ""}, {"B.TXT", ""}, {"DATA.BIN", "data"}}, {}, {}, {}},
       {"would move  A.TXT", "would move  B.TXT"},
       2,
       0},
      {"a file with data here",
       {{{"A.TXT", ""}, {"B.TXT", ""}, {"C.TXT", ""}}, {{"B.TXT", "precious"}}, {}, {}},
       {"would move  A.TXT", "passed over B.TXT: " + std::string(kDataHere), "would move  C.TXT"},
       2,
       2},
      {"an empty file already here is moved over",
       {{{"A.TXT", ""}}, {{"A.TXT", ""}}, {}, {}},
       {"would move  A.TXT"},
       1,
       0},
      {"nothing to move", {{{"DATA.BIN", "data"}}, {}, {}, {}}, {}, 0, 0},
      {"a delete the interpreter would refuse is never sent",
       {{{"A.TXT", ""}, {"KEPT.TXT", ""}}, {}, {"PELL_SCRIPTED_DOS=delete@KEPT.TXT=5"}, {}},
       {"would move  A.TXT", "would move  KEPT.TXT"},
       2,
       0},
  };
  for (const DryRunCase& c : cases) {
    for (const Program& program : kBothPrograms) {
      for (const Lines& options : {Lines{"--dry-run"}, Lines{"--verbose", "--dry-run"}}) {
        SCOPED_TRACE(c.label + " (" + program.name + " " + options.front() + ")");
        TempDir root;
        Staged staged = Stage(root, c.trees);
        Tree before = SnapshotTree(root.path());

        RunResult result = RunWith(program, staged, options);

        EXPECT_EQ(result.output, DryRunReport(program, staged.source, c.lines, c.would_move));
        EXPECT_EQ(result.error_output, "");
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(TreeChangeTexts(before, SnapshotTree(root.path())), Lines{});
        EXPECT_FALSE(fs::exists(staged.here / kListingFile));
      }
    }
  }
}

struct VerboseCase {
  std::string label;
  Trees trees;
  Lines notes;  // standard error, line by line
};

// The same tree run twice, without and with --verbose: the same report bytes, exit status and
// tree after, and the notes on standard error: the create phase's first, then the delete
// phase's, each in the order of the listing.
TEST(Options, VerboseKeepsTheReportAndTellsEachName) {
  const std::vector<VerboseCase> cases = {
      {"all moved",
       {{{"A.TXT", ""}, {"B.TXT", ""}, {"DATA.BIN", "data"}}, {}, {}, {}},
       {"moved A.TXT", "moved B.TXT"}},
      {"a file with data here",
       {{{"A.TXT", ""}, {"B.TXT", ""}, {"C.TXT", ""}}, {{"B.TXT", "precious"}}, {}, {}},
       {"passed over B.TXT: " + std::string(kDataHere), "moved A.TXT", "moved C.TXT"}},
      {"a delete the interpreter refuses",
       {{{"A.TXT", ""}, {"KEPT.TXT", ""}, {"Z.TXT", ""}},
        {},
        {"PELL_SCRIPTED_DOS=delete@KEPT.TXT=5"},
        {}},
       {"moved A.TXT", "passed over KEPT.TXT: the interpreter did not delete the source",
        "moved Z.TXT"}},
      {"nothing to move", {{{"DATA.BIN", "data"}}, {}, {}, {}}, {}},
  };
  for (const VerboseCase& c : cases) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(c.label + " (" + program.name + ")");
      TempDir root;
      RunResult without = RunWith(program, Stage(root, c.trees), {});
      Tree after_without = SnapshotTree(root.path());
      RunResult with = RunWith(program, Stage(root, c.trees), {"--verbose"});

      EXPECT_EQ(with.output, without.output);
      EXPECT_EQ(with.exit_code, without.exit_code);
      EXPECT_EQ(without.error_output, "");
      EXPECT_EQ(with.error_output, CrLfLines(c.notes));
      EXPECT_EQ(TreeChangeTexts(after_without, SnapshotTree(root.path())), Lines{});
    }
  }
}

// A foreign interpreter lists a name that is a path: the create step's rules refuse it and the
// run ends there with "Bad file name", before any delete. The dry run says so; --verbose names
// it before the error report, which stays as without the option.
TEST(Options, ARefusedNameIsToldBeforeTheRunEndsOverIt) {
  for (const Program& program : kBothPrograms) {
    SCOPED_TRACE(program.name);
    // The plain listing's name is columns 1-8, a full stop and columns 10-12.
    std::string shown = program.name == kPellaxo.name ? "..\\MARK." : "..\\MARK";
    Trees trees{{{"MARK", ""}, {"DATA.BIN", "data"}}, {}, {}, ZeroByteLine(program, "..\\MARK")};
    TempDir root;
    Staged dry = Stage(root, trees);
    Tree before = SnapshotTree(root.path());
    RunResult dry_run = RunWith(program, dry, {"--dry-run"});
    Tree after_dry_run = SnapshotTree(root.path());
    RunResult without = RunWith(program, Stage(root, trees), {});
    RunResult with = RunWith(program, Stage(root, trees), {"--verbose"});

    EXPECT_EQ(dry_run.output,
              DryRunReport(program, dry.source,
                           {"ends the run " + shown + ": " + std::string(kRefusedName),
                            "The run would end there with \"Bad file name\", keeping the empty "
                            "files",
                            "made before it, and no source would be deleted."},
                           0));
    EXPECT_EQ(dry_run.exit_code, 2);
    EXPECT_EQ(TreeChangeTexts(before, after_dry_run), Lines{});
    EXPECT_EQ(with.output, without.output);
    EXPECT_EQ(with.exit_code, 1);
    EXPECT_EQ(with.error_output,
              "passed over " + shown + ": " + std::string(kRefusedName) + "\r\n");
  }
}

// A directory of an option's name is the source when it is written as a path.
TEST(Options, DirectoriesNamedLikeOptionsAreReachedAsPaths) {
  for (const Program& program : kBothPrograms) {
    for (const std::string name : {"--dry-run", "--verbose"}) {
      SCOPED_TRACE(name + " (" + program.name + ")");
      TempDir root;
      fs::create_directory(root.path() / name);
      WriteFile(root.path() / name / "EMPTY.TXT", "");
      ProgramRun run;
      run.path = BuiltProgram(program.file);
      run.args = {"./" + name};
      run.working_directory = root.path();
      run.environment = testing_support::EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"});

      RunResult result = testing_support::RunProgram(run);

      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(result.output, FullReport(program, TargetOf("./" + name), 1));
      EXPECT_EQ(result.error_output, "");
      EXPECT_TRUE(fs::exists(root.path() / "EMPTY.TXT"));
      EXPECT_FALSE(fs::exists(root.path() / name / "EMPTY.TXT"));
    }
  }
}

// Standard error on the terminal the report is drawn on: the notes wait until the report has
// ended, so they stand below its last line and no row of it moved. With the report in a file,
// they are written as they come.
TEST(Options, VerboseNotesOnTheScreenComeAfterTheReport) {
  SKIP_WITHOUT_TMUX();
  for (const std::string redirection : {"", " > report.txt"}) {
    SCOPED_TRACE(redirection);
    TempDir root;
    fs::create_directory(root.path() / "src");
    fs::create_directory(root.path() / "dest");
    WriteFile(root.path() / "src" / "A.TXT", "");
    WriteFile(root.path() / "src" / "B.TXT", "");
    WriteFile(root.path() / "dest" / "B.TXT", "precious");
    std::string source = (root.path() / "src").string();
    TmuxSession session(
        "'" + BuiltProgram("pellaxo") + "' --verbose '" + source + "'" + redirection,
        root.path() / "dest");
    ASSERT_EQ(session.WaitForExit(), 2);

    Lines notes = {"passed over B.TXT: " + std::string(kDataHere), "moved A.TXT"};
    Lines expected;
    if (redirection.empty()) {
      std::string report = FullReport(kPellaxo, TargetOf(source), 1);
      for (size_t start = 0, end; (end = report.find("\r\n", start)) != std::string::npos;
           start = end + 2) {
        expected.push_back(report.substr(start, end - start));
      }
    }
    expected.insert(expected.end(), notes.begin(), notes.end());
    EXPECT_EQ(UsedRows(session.Screen()), expected);
  }
}

}  // namespace
