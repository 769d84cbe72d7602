// The programs on a real 80x25 terminal: the rows the user sees, the wrap of a long line, and
// the cursor given back at the end.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/tmux_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::BuiltProgram;
using testing_support::ReadFile;
using testing_support::ScriptedBuiltProgram;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::UsedRows;
using testing_support::WriteFile;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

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

// The error report's key prompt: the program waits with the cursor hidden and echo off. However
// the wait ends, the cursor is visible again and the next command finds echo on.
TEST(Screen, KeyPromptGivesCursorAndEchoBackOnAKeyAndOnEndSignals) {
  SKIP_WITHOUT_TMUX();
  struct EndCase {
    const char* name;
    int signal_number;  // 0: a key press
  };
  for (const EndCase& row : {EndCase{"key", 0}, EndCase{"SIGTERM", SIGTERM}, EndCase{"SIGHUP", SIGHUP}}) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string pid_file = (dir.path() / "pid").string();
    const std::string stty_file = (dir.path() / "stty").string();
    // Not started with `&`: a background job would read /dev/null and get no key prompt.
    std::string command = "COMSPEC='C:\\NO\\SUCH.COM' sh -c 'echo $$ > " + pid_file + "; exec " +
                          BuiltProgram("pellaxo") + " x'; stty -a > " + stty_file;
    TmuxSession session(command, dir.path());
    ASSERT_TRUE(session.WaitForText("Hit any key to return to system"));
    EXPECT_FALSE(session.CursorVisible());
    if (row.signal_number == 0) {
      session.SendKeys("x");
    } else {
      ASSERT_EQ(kill(std::stoi(ReadFile(pid_file)), row.signal_number), 0);
    }
    ASSERT_EQ(session.WaitForExit(), 0);
    EXPECT_TRUE(session.CursorVisible());
    std::string settings = ReadFile(stty_file);
    EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
    EXPECT_NE(settings.find(" icanon "), std::string::npos) << settings;
  }
}


// A fatal message ends the run before the screen is touched; the terminal is as it was.
TEST(Screen, FatalMessageLeavesTheTerminalInOrder) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  const std::string stty_file = (dir.path() / "stty").string();
  TmuxSession session("PELL_SCRIPTED_DOS='version=2.05' " + ScriptedBuiltProgram("pellaxo") +
                          " x; stty -a > " + stty_file,
                      dir.path());
  ASSERT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.WaitForText("Requires DOS 2.10 or later"));
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_NE(ReadFile(stty_file).find(" echo "), std::string::npos);
}

}  // namespace
