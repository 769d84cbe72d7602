// The error report on a real 80x25 terminal: the report line, the key prompt and what the
// terminal is left like; and the report without a prompt when input or output is not the
// terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/error_report_line.h"
#include "support/run_program.h"
#include "support/tmux_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::BuiltProgram;
using testing_support::ErrorReportText;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::UsedRows;

constexpr std::string_view kPrompt = "Hit any key to return to system";

// A command line that starts `program` with an interpreter that cannot be started, so that the
// first command-interpreter call ends the run with error 5.
std::string FailingRun(const std::string& program, const std::string& redirections = "") {
  return "COMSPEC='C:\\NO\\SUCH.COM' '" + BuiltProgram(program) + "' x" + redirections;
}

// The report of such a run, as one row of the screen.
std::string ReportLine(const std::string& module) {
  return ErrorReportText("Illegal function call", module, "0602");
}

TEST(ReportOnTerminal, ReportEmptyLineAndPrompt_OneKeyEndsIt) {
  SKIP_WITHOUT_TMUX();
  const struct {
    std::string program;
    std::string module;
  } kPrograms[] = {{"pellaxo", "PELLAXO"}, {"pelluxo", "PELLUXO"}};
  for (const auto& row : kPrograms) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "x");
    TmuxSession session(FailingRun(row.program) + "; stty -a > stty.txt", dir.path());
    ASSERT_TRUE(session.WaitForText(std::string(kPrompt))) << row.program;
    std::vector<std::string> rows = UsedRows(session.Screen());
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[rows.size() - 3], ReportLine(row.module)) << row.program;
    EXPECT_EQ(rows[rows.size() - 2], "") << row.program;
    EXPECT_EQ(rows[rows.size() - 1], kPrompt) << row.program;
    // The cursor stays hidden while the program waits for the key.
    EXPECT_FALSE(session.CursorVisible()) << row.program;

    session.SendKeys("x");
    ASSERT_EQ(session.WaitForExit(), 0) << row.program;
    EXPECT_TRUE(session.CursorVisible()) << row.program;
    // The key was read without echo, and the terminal's settings are back.
    EXPECT_EQ(UsedRows(session.Screen()).back(), kPrompt) << row.program;
    const std::string settings = ReadFile(dir.path() / "stty.txt");
    EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
    EXPECT_NE(settings.find(" icanon "), std::string::npos) << settings;
  }
}

// A key typed before the prompt is thrown away: the program still waits for the next one.
TEST(ReportOnTerminal, KeyTypedAhead_DoesNotEndTheWait) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "x");
  TmuxSession session("sleep 1; " + FailingRun("pellaxo"), dir.path());
  session.SendKeys("q");
  ASSERT_TRUE(session.WaitForText(std::string(kPrompt)));
  EXPECT_EQ(session.WaitForExit(500ms), -1);
  session.SendKeys("Enter");
  EXPECT_EQ(session.WaitForExit(), 1);  // an error report: the run failed
}

TEST(ReportOnTerminal, InputNotTheTerminal_NoPrompt) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "x");
  TmuxSession session(FailingRun("pellaxo", " < /dev/null"), dir.path());
  ASSERT_EQ(session.WaitForExit(), 1);
  std::vector<std::string> rows = UsedRows(session.Screen());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), ReportLine("PELLAXO"));
  EXPECT_TRUE(session.CursorVisible());
}

// Input on the terminal, output into a file: the report is in the file and nothing waits.
TEST(ReportOnTerminal, OutputRedirected_ReportInTheFileAndNoPrompt) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "x");
  TmuxSession session(FailingRun("pellaxo", " > out.txt"), dir.path());
  ASSERT_EQ(session.WaitForExit(), 1);
  const std::string output = ReadFile(dir.path() / "out.txt");
  EXPECT_TRUE(output.ends_with("X\\\r\n\r\n\r\n" + ReportLine("PELLAXO") + "\r\n")) << output;
  EXPECT_EQ(output.find(kPrompt), std::string::npos);
  EXPECT_EQ(UsedRows(session.Screen()), std::vector<std::string>{});
}

TEST(ReportRedirected, ExactBytesAndExitCodeOne) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "x");
  testing_support::ProgramRun run;
  run.path = BuiltProgram("pelluxo");
  run.args = {"x"};
  run.working_directory = dir.path();
  run.environment = testing_support::EnvironmentWith(
      testing_support::EnvironmentWithout({"COMSPEC"}), {"COMSPEC=C:\\NO\\SUCH.COM"});
  testing_support::RunResult result = testing_support::RunProgram(run);
  EXPECT_EQ(result.exit_code, 1);  // the report tells a failure, and so does the exit status
  EXPECT_TRUE(result.output.ends_with("X\\\r\n\r\n\r\n" + ReportLine("PELLUXO") + "\r\n"))
      << result.output;
  EXPECT_EQ(result.error_output, "");
}

}  // namespace
