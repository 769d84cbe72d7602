// Both programs on real temporary directories, started the way a user starts them, with
// standard output a pipe (the redirected report).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/support/report.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::DosPathOf;
using testing_support::ExpectErrorReport;
using testing_support::FullReport;
using testing_support::kPellaxo;
using testing_support::kPelluxo;
using testing_support::ListNames;
using testing_support::Program;
using testing_support::ReadFile;
using testing_support::ReportHead;
using testing_support::RunProgram;
using testing_support::TargetOf;
using testing_support::TempDir;
using testing_support::WriteFile;
using Names = std::vector<std::string>;

// A source and a destination directory under one temporary directory.
struct Stage {
  // Members are initialised in the order they are declared, so root must stay first: source and
  // destination are built from its path.
  TempDir root;
  fs::path source = root.path() / "src";
  fs::path destination = root.path() / "dest";
  Stage() {
    fs::create_directory(source);
    fs::create_directory(destination);
  }
};

// Runs the program in working_directory with the source as its one argument and returns only what
// it printed. The exit status is checked in here, so tests that call this compare reports and
// files and never see the status. A test whose run completes but keeps some sources must pass
// Left::Files, or that check fails.
std::string RunMover(const Program& program, const fs::path& working_directory,
                     const std::string& argument, std::vector<std::string> extra_environment = {},
                     testing_support::Left left = testing_support::Left::None) {
  // COMSPEC and PELL_SCRIPTED_DOS are first taken out of the inherited environment, then the
  // test's own settings are added. A value set in the shell that runs the tests therefore cannot
  // change a result, and a test can still set either one itself.
  testing_support::ProgramRun run;
  run.path = BuiltProgram(program.file);
  run.args = {argument};
  run.working_directory = working_directory;
  // The programs find their interpreter beside themselves.
  run.environment = testing_support::EnvironmentWith(
      testing_support::EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"}), extra_environment);
  testing_support::RunResult result = RunProgram(run);
  // The expected status is worked out from the report text and left, so the two must agree. A
  // mismatch is recorded without ending the test, and the output still goes back to the caller.
  EXPECT_EQ(result.exit_code, testing_support::ExitCodeOfReport(result.output, left))
      << result.output << result.error_output;
  return result.output;
}

void MakeFiles(const fs::path& directory, const std::map<std::string, std::string>& files) {
  for (const auto& [name, content] : files) WriteFile(directory / name, content);
}

// A directory is entered as "<dir>" instead of being read, so one that appears unexpectedly shows
// up as a difference when the maps are compared.
std::map<std::string, std::string> Contents(const fs::path& directory) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : ListNames(directory)) {
    fs::path path = directory / name;
    contents[name] = fs::is_directory(path) ? "<dir>" : ReadFile(path);
  }
  return contents;
}

// Carries no state. Each TEST_P below runs once for kPellaxo and once for kPelluxo, and GetParam()
// says which.
class MoveBoth : public testing::TestWithParam<Program> {};
INSTANTIATE_TEST_SUITE_P(Programs, MoveBoth, testing::Values(kPellaxo, kPelluxo),
                         [](const auto& info) { return info.param.name; });

TEST_P(MoveBoth, MovesExactlyTheVisibleZeroByteFiles) {
  Stage stage;
  // Eight of these ten files are empty, but only seven may move: a-very-long-name.text does not
  // fit the 8.3 form and stays. The names with ^, %, & and ` check that characters special to a
  // command interpreter reach the file system unchanged.
  MakeFiles(stage.source, {{"EMPTY.TXT", ""}, {"NOEXT", ""}, {"lower.c", ""},
                           {"A^B.TXT", ""}, {"P%Q%.X", ""}, {"AMP&.X", ""}, {"BACK`Q.X", ""},
                           {"a-very-long-name.text", ""}, {"DATA.BIN", "data"},
                           {"TINY", "x"}});
  // An empty file one level down must stay, which shows that the listing does not descend and that
  // SUB itself is not taken for an empty file.
  fs::create_directory(stage.source / "SUB");
  WriteFile(stage.source / "SUB" / "INNER.TXT", "");

  std::string output = RunMover(GetParam(), stage.destination, stage.source.string());

  EXPECT_EQ(output, FullReport(GetParam(), TargetOf(stage.source.string()), 7));
  // lower.c arrives as LOWER.C, because the copy is made under its DOS name. The other six names
  // were in upper case already.
  EXPECT_EQ(ListNames(stage.destination),
            (Names{"AMP&.X", "A^B.TXT", "BACK`Q.X", "EMPTY.TXT", "LOWER.C", "NOEXT", "P%Q%.X"}));
  for (const auto& [name, content] : Contents(stage.destination)) EXPECT_EQ(content, "") << name;
  EXPECT_EQ(ListNames(stage.source), (Names{"DATA.BIN", "SUB", "TINY", "a-very-long-name.text"}));
  EXPECT_EQ(ListNames(stage.source / "SUB"), (Names{"INNER.TXT"}));
  EXPECT_EQ(ReadFile(stage.source / "DATA.BIN"), "data");
}

TEST_P(MoveBoth, ReportsTheTrueCount) {
  // Zero is a complete run too: the full report is still printed, with a count of 0. Each count
  // gets a fresh Stage, so no files carry over.
  for (int count : {0, 7}) {
    Stage stage;
    for (int i = 0; i < count; ++i) WriteFile(stage.source / ("F" + std::to_string(i)), "");
    std::string output = RunMover(GetParam(), stage.destination, stage.source.string());
    EXPECT_EQ(output, FullReport(GetParam(), TargetOf(stage.source.string()), count));
    EXPECT_EQ(ListNames(stage.destination).size(), static_cast<size_t>(count));
    EXPECT_TRUE(ListNames(stage.source).empty());
  }
}

TEST(Move, MovesMoreThanAThousandFiles) {
  Stage stage;
  constexpr int kFiles = 1200;
  for (int i = 0; i < kFiles; ++i) WriteFile(stage.source / ("F" + std::to_string(i) + ".E"), "");
  std::string output = RunMover(kPelluxo, stage.destination, stage.source.string());
  EXPECT_EQ(output, FullReport(kPelluxo, TargetOf(stage.source.string()), kFiles));
  EXPECT_EQ(ListNames(stage.destination).size(), static_cast<size_t>(kFiles));
  EXPECT_TRUE(ListNames(stage.source).empty());
}

// A target written the DOS way, as long as asked: C:\TMP\...\DDDD\ .
std::string DosTargetOfLength(const fs::path& root, size_t length) {
  // The 1 taken off is for the closing backslash that TargetOf adds. With a base of 20 characters
  // and a length of 96, the padding is 75, the returned text 95 and the target 96. The length must
  // be greater than base.size() + 1, since the subtraction is unsigned and would wrap.
  std::string base = DosPathOf(root) + "\\";
  std::string padding(length - base.size() - 1, 'd');
  fs::create_directory(root / padding);
  return base + padding;
}

// The limits differ because the rest of the command does: 124 - 96 leaves 28 characters around the
// target for kPellaxo, and 124 - 90 leaves 34 for kPelluxo.
struct LimitCase {
  Program program;
  size_t longest;  // the longest target directory whose listing command fits in 124 characters
};

TEST(Move, ListingCommandLimitFollowsTheTargetLength) {
  for (const LimitCase& c : {LimitCase{kPellaxo, 96}, LimitCase{kPelluxo, 90}}) {
    TempDir here;
    TempDir fits;
    std::string target = DosTargetOfLength(fits.path(), c.longest);
    // Stops here if the built target misses the intended length, as the two runs would then no
    // longer sit on either side of the limit.
    ASSERT_EQ(TargetOf(target).size(), c.longest);
    EXPECT_EQ(RunMover(c.program, here.path(), target), FullReport(c.program, TargetOf(target), 0));

    TempDir too_long;
    // One character more, 97 or 91, must be refused. The same current directory serves both runs,
    // so the emptiness check below also covers what the first one left.
    target = DosTargetOfLength(too_long.path(), c.longest + 1);
    std::string output = RunMover(c.program, here.path(), target);
    ExpectErrorReport(output, ReportHead(TargetOf(target)), c.program, "Illegal function call");
    EXPECT_TRUE(ListNames(here.path()).empty());
  }
}

TEST(Move, InterpreterThatCannotBeStartedIsError5) {
  Stage stage;
  WriteFile(stage.source / "EMPTY.TXT", "");
  std::string output = RunMover(kPellaxo, stage.destination, stage.source.string(),
                           {"COMSPEC=" + (stage.root.path() / "missing.com").string()});
  // The report ends after its head, with no FINDING line, because the failure comes at the listing
  // step.
  ExpectErrorReport(output, ReportHead(TargetOf(stage.source.string())), kPellaxo,
                    "Illegal function call");
  EXPECT_EQ(ListNames(stage.source), (Names{"EMPTY.TXT"}));
  EXPECT_TRUE(ListNames(stage.destination).empty());
}

TEST_P(MoveBoth, ListingFileAlreadyHereIsNeverOverwritten) {
  Stage stage;
  MakeFiles(stage.source, {{"EMPTY.TXT", ""}});
  MakeFiles(stage.destination, {{"DIR1.LST", "my own notes"}});
  std::string output = RunMover(GetParam(), stage.destination, stage.source.string());
  ExpectErrorReport(output, ReportHead(TargetOf(stage.source.string())), GetParam(),
                    "File already exists");
  EXPECT_EQ(Contents(stage.destination), (std::map<std::string, std::string>{
                                             {"DIR1.LST", "my own notes"}}));
  EXPECT_EQ(ListNames(stage.source), (Names{"EMPTY.TXT"}));
}

TEST_P(MoveBoth, SourceThatIsTheCurrentDirectoryIsRefused) {
  Stage stage;
  MakeFiles(stage.source, {{"EMPTY.TXT", ""}, {"DATA", "x"}});
  fs::create_directory_symlink(stage.source, stage.root.path() / "link");
  // Four texts for one directory: its plain path, a link, a full stop and a detour through the
  // parent. Comparing spellings would miss the last three. They share one Stage, so each refusal
  // must leave the files as they were for the next.
  for (std::string spelling : {stage.source.string(), (stage.root.path() / "link").string(),
                               std::string("."), (stage.source / ".." / "src").string()}) {
    std::string output = RunMover(GetParam(), stage.source, spelling);
    ExpectErrorReport(output, ReportHead(TargetOf(spelling)), GetParam(),
                      "Source is the current directory");
    EXPECT_EQ(ListNames(stage.source), (Names{"DATA", "EMPTY.TXT"})) << spelling;
  }
}

TEST_P(MoveBoth, NonEmptyFileHereIsLeftAndItsSourceKept) {
  Stage stage;
  MakeFiles(stage.source, {{"EMPTY.TXT", ""}, {"OTHER.TXT", ""}});
  MakeFiles(stage.destination, {{"EMPTY.TXT", "precious"}});
  std::string output = RunMover(GetParam(), stage.destination, stage.source.string(), {},
                                testing_support::Left::Files);
  // The name passed over is not counted: its file was kept where it was.
  EXPECT_EQ(output, FullReport(GetParam(), TargetOf(stage.source.string()), 1));
  EXPECT_EQ(Contents(stage.destination), (std::map<std::string, std::string>{
                                             {"EMPTY.TXT", "precious"}, {"OTHER.TXT", ""}}));
  EXPECT_EQ(ListNames(stage.source), (Names{"EMPTY.TXT"}));
}

TEST(Move, CreatePhaseFailureLeavesEverySource) {
  Stage stage;
  MakeFiles(stage.source, {{"A.TXT", ""}, {"B.TXT", ""}, {"C.TXT", ""}, {"D.TXT", ""}});
  // Only the program creates files in the destination by name; the third one is refused.
  std::string output = RunMover(kPellaxo, stage.destination, stage.source.string(),
                                {"PELL_SCRIPTED_DOS=createnew@.TXT#3=5,x=52"});
  // The report stops in the moving step. The deleting line is absent because no source is deleted
  // until every copy has been made.
  std::string before = ReportHead(TargetOf(stage.source.string())) +
                       "FINDING 0-Byte Files.  This may take a while.\r\n\r\n"
                       "Moving 0-Byte files.\r\n\r\n";
  ExpectErrorReport(output, before, kPellaxo, "Too many files");
  // The two copies made before the failure stay; they are not rolled back. D.TXT comes after the
  // refused C.TXT and is never tried.
  EXPECT_EQ(ListNames(stage.destination), (Names{"A.TXT", "B.TXT"}));
  EXPECT_EQ(ListNames(stage.source), (Names{"A.TXT", "B.TXT", "C.TXT", "D.TXT"}));
}

TEST(Move, DeletePhaseFailureLeavesTheRemainingSources) {
  Stage stage;
  // The fourth start is the delete of B.TXT: listing 1, listing file 2, A.TXT 3, B.TXT 4. The run
  // ends there, so C.TXT is never reached.
  MakeFiles(stage.source, {{"A.TXT", ""}, {"B.TXT", ""}, {"C.TXT", ""}});
  // Starts: the listing, the delete of the listing, then one per file; the second is refused.
  std::string output = RunMover(kPelluxo, stage.destination, stage.source.string(),
                           {"PELL_SCRIPTED_DOS=exec#4=8"});
  std::string before = ReportHead(TargetOf(stage.source.string())) +
                       "FINDING 0-Byte Files.  This may take a while.\r\n\r\n"
                       "Moving 0-Byte files.\r\n\r\n"
                       "Deleting old 0-byte files'\r\n\r\n";
  ExpectErrorReport(output, before, kPelluxo, "Out of memory");
  // All three copies exist although only A.TXT lost its source, so a failure in this phase leaves
  // a name in both places and not in neither.
  EXPECT_EQ(ListNames(stage.destination), (Names{"A.TXT", "B.TXT", "C.TXT"}));
  EXPECT_EQ(ListNames(stage.source), (Names{"B.TXT", "C.TXT"}));
}

}  // namespace
