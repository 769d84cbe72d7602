// What a new user tries first: the usage text and the version, and a delete question that a
// move never meets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/support/report.h"
#include "e2e/support/snapshot.h"
#include "programs/usage.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::FullReport;
using testing_support::kPellaxo;
using testing_support::kPelluxo;
using testing_support::ListNames;
using testing_support::Program;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TakeSnapshot;
using testing_support::TargetOf;
using testing_support::TempDir;
using testing_support::WriteFile;
using Names = std::vector<std::string>;

class FirstSteps : public testing::TestWithParam<Program> {
 protected:
  pell::ProgramFacts Facts() const {
    return {GetParam().file, GetParam().file == kPellaxo.file ? "COMMAND.COM" : "NDOS"};
  }

  RunResult Run(const std::vector<std::string>& args, std::vector<std::string> environment = {},
                const std::string& stdin_text = "") {
    testing_support::ProgramRun run;
    run.path = BuiltProgram(GetParam().file);
    run.args = args;
    run.working_directory = root_.path();
    run.environment = testing_support::EnvironmentWith(
        testing_support::EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"}), environment);
    run.stdin_text = stdin_text;
    return RunProgram(run);
  }

  TempDir root_;
};

INSTANTIATE_TEST_SUITE_P(Programs, FirstSteps, testing::Values(kPellaxo, kPelluxo),
                         [](const auto& info) { return info.param.name; });

// The usage text and the version end the process there: exit status 0, nothing on the disk
// changed, and no interpreter started (COMSPEC names one that would leave a mark).
TEST_P(FirstSteps, UsageAndVersionChangeNothingAndStartNoInterpreter) {
  fs::create_directory(root_.path() / "--help");
  WriteFile(root_.path() / "--help" / "EMPTY.TXT", "");
  fs::path spy = root_.path() / "SPY.COM";
  WriteFile(spy, "#!/bin/sh\ntouch \"$(dirname \"$0\")/STARTED\"\n");
  fs::permissions(spy, fs::perms::owner_all);
  std::string comspec = "COMSPEC=C:" + spy.string();
  testing_support::Snapshot before = TakeSnapshot(root_.path());

  const struct {
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{"/?"}, pell::UsageText(Facts())},
      {{" /? "}, pell::UsageText(Facts())},
      {{"--help"}, pell::UsageText(Facts())},
      {{"--version"}, pell::VersionText(Facts())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    RunResult result = Run(c.args, {comspec});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.error_output, "");
    EXPECT_EQ(TakeSnapshot(root_.path()), before);
  }
  EXPECT_NE(pell::UsageText(Facts()).find("Usage: " + GetParam().file), std::string::npos);
}

// The directory called --help is still the source when written as a path.
TEST_P(FirstSteps, DirectoryNamedLikeAnOptionIsReachedAsAPath) {
  fs::path source = root_.path() / "--help";
  fs::create_directory(source);
  WriteFile(source / "EMPTY.TXT", "");
  RunResult result = Run({"./--help"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, FullReport(GetParam(), "./--HELP\\", 1));
  EXPECT_EQ(ListNames(root_.path()), (Names{"--help", "EMPTY.TXT"}));
  EXPECT_EQ(ListNames(source), Names{});
}

// Each delete a move sends names one file, so the interpreter's question before a delete of
// every name is never asked: a "Y" waiting on standard input is never read as a yes, and the
// files with data stay.
TEST_P(FirstSteps, MovesNeverMeetTheDeleteQuestion) {
  fs::path source = root_.path() / "src";
  fs::path destination = root_.path() / "dest";
  fs::create_directory(source);
  fs::create_directory(destination);
  for (const char* name : {"A.TXT", "B", "C.D"}) WriteFile(source / name, "");
  WriteFile(source / "DATA.BIN", "data");
  testing_support::ProgramRun run;
  run.path = BuiltProgram(GetParam().file);
  run.args = {source.string()};
  run.working_directory = destination;
  run.environment = testing_support::EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"});
  run.stdin_text = "Y\r\nY\r\nY\r\nY\r\nY\r\n";
  RunResult result = RunProgram(run);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, FullReport(GetParam(), TargetOf(source.string()), 3));
  EXPECT_EQ(ListNames(destination), (Names{"A.TXT", "B", "C.D"}));
  EXPECT_EQ(ListNames(source), Names{"DATA.BIN"});
}

}  // namespace
