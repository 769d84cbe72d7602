// The interpreter typed into on a real terminal, where the terminal itself echoes what is typed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::ListNames;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::UsedRows;
using testing_support::WriteFile;

std::string DosPath(const fs::path& host) {
  std::string dos = "C:";
  for (char c : host.string()) dos += c == '/' ? '\\' : (c >= 'a' && c <= 'z' ? char(c - 32) : c);
  return dos;
}

// Waits until the last row in use is `text` (the interpreter waits at its prompt or question):
// what is typed before then would stand in front of it, echoed by the terminal.
bool WaitForLastRow(const TmuxSession& session, const std::string& text) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    std::vector<std::string> rows = UsedRows(session.Screen());
    if (!rows.empty() && rows.back() == text) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The typed answer stands once behind the question, and a No keeps every file.
TEST(InterpreterOnTerminal, DeleteQuestionTakesTheTypedLine) {
  SKIP_WITHOUT_TMUX();
  for (const std::string program : {"command.com", "ndos.com"}) {
    SCOPED_TRACE(program);
    TempDir dir;
    fs::create_directory(dir.path() / "SRC");
    WriteFile(dir.path() / "SRC" / "DATA.BIN", "data");
    WriteFile(dir.path() / "SRC" / "EMPTY.TXT", "");
    const std::string prompt = DosPath(dir.path()) + ">";
    TmuxSession session("'" + BuiltProgram(program) + "'", dir.path());
    ASSERT_TRUE(session.WaitForText(prompt));
    session.SendText("DEL SRC\\*.*");
    session.SendKeys("Enter");
    ASSERT_TRUE(WaitForLastRow(session, "Are you sure (Y/N)?"));
    session.SendText("n");
    session.SendKeys("Enter");
    ASSERT_TRUE(WaitForLastRow(session, prompt));
    session.SendText("del src\\*.*");
    session.SendKeys("Enter");
    ASSERT_TRUE(WaitForLastRow(session, "Are you sure (Y/N)?"));
    EXPECT_EQ(ListNames(dir.path() / "SRC"), (std::vector<std::string>{"DATA.BIN", "EMPTY.TXT"}));
    session.SendText("y");
    session.SendKeys("Enter");
    ASSERT_TRUE(WaitForLastRow(session, prompt));
    session.SendText("EXIT");
    session.SendKeys("Enter");
    ASSERT_EQ(session.WaitForExit(), 0);
    EXPECT_EQ(UsedRows(session.Screen()), (std::vector<std::string>{
                                              prompt + "DEL SRC\\*.*",
                                              "All files in directory will be deleted!",
                                              "Are you sure (Y/N)?n",
                                              prompt + "del src\\*.*",
                                              "All files in directory will be deleted!",
                                              "Are you sure (Y/N)?y",
                                              prompt + "EXIT",
                                          }));
    EXPECT_EQ(ListNames(dir.path() / "SRC"), std::vector<std::string>{});
  }
}

}  // namespace
