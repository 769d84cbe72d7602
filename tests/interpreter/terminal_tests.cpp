// The interpreter typed into on a real terminal, where the terminal itself echoes what is typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/dos_path.h"
#include "support/run_program.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::DosPathOf;
using testing_support::ListNames;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::Upper;
using testing_support::UsedRows;
using testing_support::WriteFile;

// The typed answer stands once behind the question, and a No keeps every file.
TEST(InterpreterOnTerminal, DeleteQuestionTakesTheTypedLine) {
  SKIP_WITHOUT_TMUX();
  for (const std::string program : {"command.com", "ndos.com"}) {
    SCOPED_TRACE(program);
    // Each program gets its own directory, because the Yes at the end of a run empties SRC.
    TempDir dir;
    fs::create_directory(dir.path() / "SRC");
    WriteFile(dir.path() / "SRC" / "DATA.BIN", "data");
    WriteFile(dir.path() / "SRC" / "EMPTY.TXT", "");
    // The prompt is the upper-cased DOS path and `>`; it serves both as the text to wait for and
    // as the start of the expected rows.
    const std::string prompt = Upper(DosPathOf(dir.path())) + ">";
    TmuxSession session("'" + BuiltProgram(program) + "'", dir.path());
    ASSERT_TRUE(session.WaitForText(prompt));
    session.SendText("DEL SRC\\*.*");
    session.SendKeys("Enter");
    ASSERT_TRUE(session.WaitForLastRow("Are you sure (Y/N)?"));
    session.SendText("n");
    session.SendKeys("Enter");
    // An earlier prompt is still on the screen, so only the last row shows that the command has
    // finished.
    ASSERT_TRUE(session.WaitForLastRow(prompt));
    // The same command in lower case must work alike, and the screen must show it as it was typed.
    session.SendText("del src\\*.*");
    session.SendKeys("Enter");
    ASSERT_TRUE(session.WaitForLastRow("Are you sure (Y/N)?"));
    // The second question is open but unanswered here, so both files still being present shows
    // that the No deleted nothing.
    EXPECT_EQ(ListNames(dir.path() / "SRC"), (std::vector<std::string>{"DATA.BIN", "EMPTY.TXT"}));
    session.SendText("y");
    session.SendKeys("Enter");
    ASSERT_TRUE(session.WaitForLastRow(prompt));
    session.SendText("EXIT");
    session.SendKeys("Enter");
    ASSERT_EQ(session.WaitForExit(), 0);
    // Comparing all used rows also catches double echo: if the program repeated what the terminal
    // already shows, the answer would read "nn".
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
