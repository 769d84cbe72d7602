// RunCommand: the tail and the interpreter path as pure rules, a real interpreter started from a
// temporary directory, and the scripted answers of EXEC and of the resizes around it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "failure/ends.h"
#include "failure/error_location.h"
#include "platform/dos/memory.h"
#include "platform/dos/process.h"
#include "shell/run_command.h"
#include "support/dos_path.h"
#include "support/run_program.h"
#include "support/scripted_run.h"

namespace pell {
namespace {

using namespace std::string_literals;
using testing_support::kCompleteRun;
using testing_support::kFailedRun;
using testing_support::ScriptedRun;

TEST(InterpreterTail, CountSlashCTextCarriageReturn) {
  const std::string full(kMaxCommandText, 'x');
  const struct {
    std::string text;
    std::string expected;
  } kRows[] = {
      {"", "\x00\r"s},
      {"DIR", "\x06/C DIR\r"s},
      {"DEL  \"A B\"", "\x0d/C DEL  \"A B\"\r"s},
      {full, "\x7f/C " + full + "\r"},
  };
  for (const auto& row : kRows) EXPECT_EQ(BuildInterpreterTail(row.text), row.expected) << row.text;
}

TEST(InterpreterPath, FirstComspecEntryByteForByte) {
  const struct {
    std::string block;
    std::string expected;
  } kRows[] = {
      {"\0"s, "\\COMMAND.COM"},
      {"PATH=C:\\DOS\0\0"s, "\\COMMAND.COM"},
      {"comspec=C:\\LOWER.COM\0\0"s, "\\COMMAND.COM"},
      {"COMSPECX=C:\\X.COM\0\0"s, "\\COMMAND.COM"},
      {"MYCOMSPEC=C:\\X.COM\0\0"s, "\\COMMAND.COM"},
      {"PATH=C:\\\0COMSPEC=C:\\A.COM\0COMSPEC=C:\\B.COM\0\0"s, "C:\\A.COM"},
      {"COMSPEC= C:\\MY DIR\\NDOS.COM \0\0"s, " C:\\MY DIR\\NDOS.COM "},
      {"COMSPEC=\0\0"s, ""},
      // Entries after the empty one that ends the block are not part of it.
      {"PATH=C:\\\0\0COMSPEC=C:\\LATE.COM\0\0"s, "\\COMMAND.COM"},
      // A block that lost its last NUL still ends where its bytes end.
      {"COMSPEC=C:\\CUT.COM"s, "C:\\CUT.COM"},
  };
  for (const auto& row : kRows)
    EXPECT_EQ(FindInterpreterPath(row.block), row.expected) << row.block;
}

// An interpreter of our own making: it writes its argument count, its one argument and a
// variable of its environment into a file, one per line.
class RunCommandOnHost : public ScriptedRun {
 protected:
  void SetUp() override {
    ScriptedRun::SetUp();
    interpreter_ = directory_.path() / "RECORD.COM";
    record_ = directory_.path() / "record.txt";
    testing_support::WriteFile(interpreter_,
                               "#!/bin/sh\nprintf '%s\\n%s\\n%s\\n' \"$#\" \"$1\" "
                               "\"$PELL_TEST_MARK\" > \"$PELL_TEST_RECORD\"\n");
    std::filesystem::permissions(interpreter_, std::filesystem::perms::owner_all);
    StartProcessWithComspec(testing_support::DosPathOf(interpreter_));
    StartRun();
    output_.clear();
  }

  void TearDown() override {
    unsetenv("COMSPEC");
    unsetenv("PELL_TEST_MARK");
    unsetenv("PELL_TEST_RECORD");
    ScriptedRun::TearDown();
  }

  void StartProcessWithComspec(const std::string& comspec) {
    setenv("COMSPEC", comspec.c_str(), 1);
    setenv("PELL_TEST_MARK", "seen by the child", 1);
    setenv("PELL_TEST_RECORD", record_.c_str(), 1);
    char name[] = "pellaxo";
    char* argv[] = {name, nullptr};
    dos::StartProcess(1, argv, "command.com");
  }

  testing_support::TempDir directory_;
  std::filesystem::path interpreter_;
  std::filesystem::path record_;
};

TEST_F(RunCommandOnHost, ChildGetsSlashCAndTextAsOneArgumentAndTheEnvironment) {
  const std::array<dos::Vector, 256> ours = [] {
    std::array<dos::Vector, 256> vectors;
    for (size_t i = 0; i < vectors.size(); ++i)
      vectors[i] = dos::GetVector(static_cast<uint8_t>(i));
    return vectors;
  }();
  const uint16_t block = dos::ProgramBlockParagraphs();
  for (const std::string& text : {"DIR C:\\SRC\\ > DIR1.LST"s, "DEL  \"C:\\A B\\X.TXT\"  "s,
                                  std::string(kMaxCommandText, 'y')}) {
    std::filesystem::remove(record_);
    RunCommand(text);
    EXPECT_EQ(testing_support::ReadFile(record_), "1\n/C " + text + "\nseen by the child\n");
    // The program's own state is back: its handlers, Ctrl-Break off, its memory.
    for (size_t i = 0; i < ours.size(); ++i) {
      EXPECT_EQ(dos::GetVector(static_cast<uint8_t>(i)), ours[i]) << i;
    }
    EXPECT_FALSE(dos::GetBreakChecking());
    EXPECT_EQ(dos::ProgramBlockParagraphs(), block);
  }
  EXPECT_EQ(output_, "");
}

TEST_F(RunCommandOnHost, EmptyText_StartsInterpreterWithoutArguments) {
  RunCommand("");
  EXPECT_EQ(testing_support::ReadFile(record_), "0\n\nseen by the child\n");
}

TEST_F(RunCommandOnHost, TextOver124Characters_IsIllegalFunctionCallWithNothingStarted) {
  EnterStep(StepLocation(4, 2));
  EXPECT_EQ(RunToEnd([] { RunCommand(std::string(kMaxCommandText + 1, 'y')); }), kFailedRun);
  EXPECT_EQ(output_, Report("Illegal function call", "0402"));
  EXPECT_FALSE(std::filesystem::exists(record_));
}

TEST_F(RunCommandOnHost, ComspecNamingNoFile_IsIllegalFunctionCallWithMemoryBack) {
  StartProcessWithComspec(testing_support::DosPathOf(directory_.path() / "NO" / "SUCH.COM"));
  const uint16_t block = dos::ProgramBlockParagraphs();
  EXPECT_EQ(RunToEnd([] { RunCommand("DEL DIR1.LST"); }), kFailedRun);
  EXPECT_EQ(output_, Report("Illegal function call", "0000"));
  EXPECT_EQ(dos::ProgramBlockParagraphs(), block);
}

// Each row is a run of its own, from the start checks to its end.
class RunCommandScripted : public ScriptedRun {};

TEST_F(RunCommandScripted, ExecAnswers) {
  const struct {
    std::string_view rule;
    std::string_view text;
  } kRows[] = {
      {"exec=8", "Out of memory"},
      {"exec=2", "Illegal function call"},
      {"exec=5", "Illegal function call"},
      {"exec=11", "Illegal function call"},
      // While the interpreter runs, vector 24h is DOS's again: a critical error then is DOS's
      // to answer, and the program does not report it as its own.
      {"exec=crit=02", "Illegal function call"},
  };
  for (const auto& row : kRows) {
    StartRow();
    ASSERT_TRUE(dos::script::LoadRules(row.rule));
    EXPECT_EQ(RunToEnd([] { RunCommand("DIR"); }), kFailedRun) << row.rule;
    EXPECT_EQ(output_, Report(row.text, "0000")) << row.rule;
  }
}

// Resize 1 is the shrink before the call, resize 2 the growth after it, resize 3 the growth to
// what DOS reported available.
TEST_F(RunCommandScripted, MemoryAnswersAroundTheCall) {
  const struct {
    std::string_view rules;
    std::string expected;       // empty: the call returns
    uint16_t block_after;       // when it returns; 0: as before the call
  } kRows[] = {
      {"exec=0", "", 0},
      {"exec=0;resize#1=7", "\r\nDOS memory-arena error\r\n", 0},
      {"exec=0;resize#1=9", "\r\nFar heap corrupt\r\n", 0},
      {"exec=0;resize#2=8,para=16000", "", 16000},
      {"exec=0;resize#2=8,para=16000;resize#3=8", Report("Out of memory", "0000"), 0},
      {"exec=0;resize#2=8,para=16000;resize#3=7", "\r\nDOS memory-arena error\r\n", 0},
      {"exec=0;resize#2=7", "\r\nDOS memory-arena error\r\n", 0},
      {"exec=0;resize#2=9", "\r\nFar heap corrupt\r\n", 0},
      // The interpreter's own failure to start comes after the memory is back.
      {"exec=2;resize#2=8,para=16000;resize#3=8", Report("Out of memory", "0000"), 0},
  };
  for (const auto& row : kRows) {
    StartRow();
    const uint16_t block = dos::ProgramBlockParagraphs();
    ASSERT_TRUE(dos::script::LoadRules(row.rules));
    bool returned = false;
    try {
      RunCommand("DIR");
      returned = true;
    } catch (const testing_support::Ended& ended) {
      EXPECT_EQ(ended.return_code, kFailedRun);
    }
    EXPECT_EQ(output_, row.expected) << row.rules;
    EXPECT_EQ(returned, row.expected.empty()) << row.rules;
    if (returned) {
      EXPECT_EQ(dos::ProgramBlockParagraphs(), row.block_after ? row.block_after : block)
          << row.rules;
      RunToEnd([] { EndRun(); });
    }
  }
}

}  // namespace
}  // namespace pell
