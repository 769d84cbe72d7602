// The programs on a real 80x25 terminal: the rows the user sees, the wrap of a long line, and
// the cursor given back at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/tmux_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::BuiltProgram;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::WriteFile;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The rows above the first empty tail of the screen.
std::vector<std::string> UsedRows(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

#define SKIP_WITHOUT_TMUX() \
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed"

TEST(Screen, ShowsTheReportRowByRowAndGivesTheCursorBack) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "src");
  WriteFile(dir.path() / "src" / "EMPTY.TXT", "");
  TmuxSession session(Quoted(BuiltProgram("pellaxo")) + " src", dir.path());
  ASSERT_EQ(session.WaitForExit(), 0);
  const std::vector<std::string> report = {
      "0-Byte file mover for systems using NDOS.",
      "",
      "Building list of all files in SRC\\",
      "",
      "FINDING 0-Byte Files.  This may take a while.",
      "",
      "Moving 0-Byte files.",
      "",
      "Deleting old 0-byte files'",
      "",
      "",
      "All Done!!!",
      "PELLAXO has moved  1  files.",
      "Thanks for using a tolvane product",
  };
  EXPECT_EQ(UsedRows(session.Screen()), report);
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.Cursor(), std::make_pair(0, static_cast<int>(report.size())));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "EMPTY.TXT"));
}

TEST(Screen, TargetDirectoryLongerThanALineWrapsOnTheTerminalOnly) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  const std::string name(85, 'L');
  std::filesystem::create_directory(dir.path() / name);
  const std::string target = std::string(85, 'L') + "\\";

  TmuxSession session(Quoted(BuiltProgram("pellaxo")) + " " + name, dir.path());
  ASSERT_EQ(session.WaitForExit(), 0);
  std::vector<std::string> rows = session.Screen();
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[2], "Building list of all files in");
  EXPECT_EQ(rows[3], target.substr(0, 80));
  EXPECT_EQ(rows[4], target.substr(80));
  EXPECT_EQ(rows[5], "");

  testing_support::ProgramRun run;
  run.path = BuiltProgram("pellaxo");
  run.args = {name};
  run.working_directory = dir.path();
  std::string output = testing_support::RunProgram(run).output;
  EXPECT_NE(output.find("\r\nBuilding list of all files in \r\n" + target + "\r\n"), std::string::npos)
      << output;
}

}  // namespace
