// The scripted DOS belongs to the test builds only: the shipped programs and interpreters never
// read PELL_SCRIPTED_DOS, so no environment can make a user's run fail on purpose.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::ListNames;
using testing_support::ProgramRun;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::ScriptedBuiltProgram;
using testing_support::TempDir;
using testing_support::WriteFile;
using Names = std::vector<std::string>;

struct Case {
  const char* program;
  const char* interpreter;
};

class ScriptedDos : public testing::TestWithParam<Case> {
 protected:
  // A run of `path` in dest/ that moves src/EMPTY.TXT, with rules that would stop it at once:
  // an old DOS version for the program, a refused delete for the interpreter.
  RunResult Move(const std::string& path, const std::string& interpreter) {
    fs::create_directories(root_.path() / "src");
    fs::create_directories(root_.path() / "dest");
    WriteFile(root_.path() / "src" / "EMPTY.TXT", "");
    ProgramRun run;
    run.path = path;
    run.args = {(root_.path() / "src").string()};
    run.working_directory = root_.path() / "dest";
    run.environment = testing_support::EnvironmentWith(
        testing_support::EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"}),
        {"PELL_SCRIPTED_DOS=version=2.05;delete=5", "COMSPEC=" + interpreter});
    run.exactly_this_program = true;
    return RunProgram(run);
  }

  TempDir root_;
};

INSTANTIATE_TEST_SUITE_P(Programs, ScriptedDos,
                         testing::Values(Case{"pellaxo", "command.com"},
                                         Case{"pelluxo", "ndos.com"}),
                         [](const auto& info) { return std::string(info.param.program); });

TEST_P(ScriptedDos, TheShippedProgramAndInterpreterIgnoreTheVariable) {
  RunResult result = Move(BuiltProgram(GetParam().program), BuiltProgram(GetParam().interpreter));
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_EQ(result.output.find("Requires DOS"), std::string::npos) << result.output;
  EXPECT_EQ(ListNames(root_.path() / "src"), Names{});
  EXPECT_EQ(ListNames(root_.path() / "dest"), Names{"EMPTY.TXT"});
}

TEST_P(ScriptedDos, TheTestBuildHonoursIt) {
  RunResult result =
      Move(ScriptedBuiltProgram(GetParam().program), ScriptedBuiltProgram(GetParam().interpreter));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.output.find("Requires DOS 2.10 or later"), std::string::npos) << result.output;
  EXPECT_EQ(ListNames(root_.path() / "src"), Names{"EMPTY.TXT"});
  EXPECT_EQ(ListNames(root_.path() / "dest"), Names{});
}

}  // namespace
