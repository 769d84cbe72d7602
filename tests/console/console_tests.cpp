// The console's output byte for byte: redirected standard output captured in-process, and the
// screen through the terminal layer's capture.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "platform/dos/devices.h"
#include "platform/dos/scripted/script.h"
#include "platform/video/terminal.h"

namespace pell {
namespace {

constexpr uint16_t kDiskFileInfo = 0x0002;  // a file on drive C:
constexpr uint16_t kConsoleInfo = dos::kInfoIsDevice | dos::kInfoConsoleInput | dos::kInfoConsoleOutput;

const std::string kBuildingList = "Building list of all files in ";

// Standard output is a file; everything the console writes lands in `out`.
class RedirectedConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::script::Reset();
    dos::script::CaptureStandardOutput(&out);
    dos::script::SetStandardHandleInfo(dos::kStandardOutput, kDiskFileInfo);
    SettleConsoleMode();
    ASSERT_EQ(CurrentConsoleMode(), ConsoleMode::Redirected);
  }
  void TearDown() override { dos::script::Reset(); }
  std::string out;
};

TEST_F(RedirectedConsole, CountLineHasTwoBlanksOnEachSideOfTheNumber) {
  for (float count : {0.0f, 7.0f, 1000.0f}) {
    out.clear();
    PrintText("PELLAXO has moved ");
    PrintNumber(count);
    PrintLine(" files.");
    EXPECT_EQ(out, "PELLAXO has moved  " + std::to_string(static_cast<int>(count)) + "  files.\r\n");
  }
}

TEST_F(RedirectedConsole, TargetDirectoryOfFiftyFitsBehindTheHeadingAndFiftyOneDoesNot) {
  const std::string fifty(50, 'D');
  PrintText(kBuildingList);
  PrintLine(fifty);
  PrintLine("");
  EXPECT_EQ(out, kBuildingList + fifty + "\r\n\r\n");

  out.clear();
  PrintText(kBuildingList);
  PrintLine(fifty + "D");
  EXPECT_EQ(out, kBuildingList + "\r\n" + fifty + "D\r\n");
}

TEST_F(RedirectedConsole, NumberThatNoLongerFitsMovesWithItsSignAndTrailingBlank) {
  PrintText(std::string(75, 'x'));
  PrintNumber(1000.0f);  // " 1000 " is 6 characters: 75 + 6 > 80
  PrintNumber(-5.0f);
  EXPECT_EQ(out, std::string(75, 'x') + "\r\n 1000 -5 ");
}

TEST_F(RedirectedConsole, NothingWrapsAndOnlyAnOverFullLineBreaksBeforeAnEmptyText) {
  const std::string long_text(100, 'L');
  PrintLine(long_text);  // at column 1: no line end first, and no wrap
  PrintText(long_text);
  PrintLine("");  // 100 characters stand on the line: a line end first, then its own
  PrintLine("");
  EXPECT_EQ(out, long_text + "\r\n" + long_text + "\r\n\r\n\r\n");
}

TEST_F(RedirectedConsole, LineBreaksInsideATextBecomeCrLfAndStartTheCountAgain) {
  PrintText("ab\ncd\ref");
  // Column 3 now: 77 more characters still fit on the line.
  PrintText(std::string(78, 'y'));
  EXPECT_EQ(out, "ab\r\ncd\r\nef" + std::string(78, 'y'));
}

TEST_F(RedirectedConsole, ControlBytesPassUnchangedAndUncountedAndNulIsLeftOut) {
  PrintText(std::string("a\0b\a\t\x1b\x7f\xe9", 8));
  // Counted: a, b, 7Fh, E9h. 4 + 76 = 80 still fits.
  PrintText(std::string(76, 'z'));
  PrintText("!");
  EXPECT_EQ(out, "ab\a\t\x1b\x7f\xe9" + std::string(76, 'z') + "\r\n!");
}

TEST_F(RedirectedConsole, InterpreterCallsAndProgramEndWriteNothingAndKeepTheCount) {
  PrintText(std::string(70, 'x'));
  HandConsoleToInterpreter();
  TakeConsoleBack();
  PrintText(std::string(11, 'y'));
  GiveScreenBack();
  EXPECT_EQ(out, std::string(70, 'x') + "\r\n" + std::string(11, 'y'));
}

TEST_F(RedirectedConsole, DirectLineEndOfTheErrorReportStartsTheCountAgain) {
  PrintText(std::string(70, 'x'));
  NoteDirectLineEnd();
  PrintText(std::string(80, 'y'));
  EXPECT_EQ(out, std::string(70, 'x') + std::string(80, 'y'));
}

TEST(ConsoleMode, OnlyACharacterDeviceMarkedAsConsoleIsTheConsole) {
  struct ModeCase {
    uint16_t info;
    bool console;
  };
  const ModeCase cases[] = {
      {kDiskFileInfo, false},
      {dos::kInfoConsoleInput | dos::kInfoConsoleOutput, false},  // drive D:, not a device
      {dos::kInfoIsDevice | dos::kInfoNulDevice, false},
      {dos::kInfoIsDevice, false},  // a printer or a port
      {dos::kInfoIsDevice | dos::kInfoConsoleOutput, true},
      {dos::kInfoIsDevice | dos::kInfoConsoleInput, true},
      {kConsoleInfo | dos::kInfoRawMode, true},
  };
  for (const ModeCase& row : cases) {
    dos::script::Reset();
    dos::script::SetStandardHandleInfo(dos::kStandardOutput, row.info);
    dos::script::SetStandardHandleInfo(dos::kStandardInput, row.info);
    SettleConsoleMode();
    EXPECT_EQ(CurrentConsoleMode() == ConsoleMode::Screen, row.console) << std::hex << row.info;
    EXPECT_EQ(InputIsConsole(), row.console) << std::hex << row.info;
  }
  dos::script::Reset();
}

TEST(ConsoleMode, RefusedDeviceInformationCountsAsRedirected) {
  dos::script::Reset();
  dos::script::SetStandardHandleInfo(dos::kStandardOutput, kConsoleInfo);
  dos::script::SetStandardHandleInfo(dos::kStandardInput, kConsoleInfo);
  dos::script::Rule refuse;
  refuse.service = dos::script::Service::GetDeviceInfo;
  refuse.answer.error = dos::DosError::InvalidHandle;
  dos::script::AddRule(refuse);
  SettleConsoleMode();
  EXPECT_EQ(CurrentConsoleMode(), ConsoleMode::Redirected);
  EXPECT_FALSE(InputIsConsole());
  dos::script::Reset();
}

// Standard output is the console; what the terminal would get lands in `screen`.
class ScreenConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::script::Reset();
    dos::script::SetStandardHandleInfo(dos::kStandardOutput, kConsoleInfo);
    video::CaptureOutput(&screen);
    SettleConsoleMode();
    ASSERT_EQ(CurrentConsoleMode(), ConsoleMode::Screen);
  }
  void TearDown() override {
    video::CaptureOutput(nullptr);
    dos::script::Reset();
  }
  // What came after the plain colours and the hidden cursor of the first output.
  std::string Shown() const {
    EXPECT_TRUE(screen.starts_with(kTakeOver)) << screen;
    return screen.substr(std::min(screen.size(), kTakeOver.size()));
  }
  static inline const std::string kTakeOver = "\x1b[0m\x1b[?25l";
  std::string screen;
};

TEST_F(ScreenConsole, TakesTheScreenOnceWithPlainColoursAndNoCursor) {
  EXPECT_EQ(screen, "");
  PrintLine("one");
  PrintLine("two");
  EXPECT_EQ(Shown(), "one\r\ntwo\r\n");
}

TEST_F(ScreenConsole, WrapsBeforeThe81stCharacterAndAFullRowLeavesNoEmptyRow) {
  const std::string eighty(80, 'a');
  PrintLine(eighty);
  PrintLine(eighty + "bc");
  EXPECT_EQ(Shown(), eighty + "\r\n" + eighty + "\r\nbc\r\n");
}

TEST_F(ScreenConsole, LongTargetDirectoryContinuesOnTheNextRow) {
  const std::string directory = "C:\\" + std::string(90, 'T') + "\\";
  PrintText(kBuildingList);
  PrintLine(directory);
  EXPECT_EQ(Shown(), kBuildingList + "\r\n" + directory.substr(0, 80) + "\r\n" +
                         directory.substr(80) + "\r\n");
}

TEST_F(ScreenConsole, TabFillsToTheNextStopWithAtLeastOneBlank) {
  PrintText("ab\t|");
  PrintText(std::string(64, '-'));  // column 74 now
  PrintText("\t");                  // 7 blanks to the last stop, 81
  PrintText("\t|");                 // at 81: the wrap, then up to column 9
  EXPECT_EQ(Shown(), "ab" + std::string(6, ' ') + "|" + std::string(64, '-') +
                         std::string(7, ' ') + "\r\n" + std::string(8, ' ') + "|");
}

TEST_F(ScreenConsole, ControlCodesMoveTheCursorOrShowAsGlyphs) {
  struct ControlCase {
    std::string text;
    std::string shown;
  };
  const ControlCase cases[] = {
      {"a\ab", "a\ab"},
      {"a\nb\rc", "a\r\nb\r\nc"},
      {"a\vb", "a\x1b[Hb"},
      {"a\fb", "a\x1b[H\x1b[2Jb"},
      {"a\x1e\x1f", "a\x1b[A\x1b[B"},
      {"ab\x1d", "ab\x1b[2G"},
      {"a\x1c", "a\x1b[3G"},
      {std::string("\x01\x00\x1b\x82\xdb", 5), "\u263a \u2190\u00e9\u2588"},
  };
  for (const ControlCase& row : cases) {
    SettleConsoleMode();
    screen.clear();
    PrintText(row.text);
    EXPECT_EQ(Shown(), row.shown) << "for " << ::testing::PrintToString(row.text);
  }
}

TEST_F(ScreenConsole, HomeAndClearStartTheLineAgain) {
  PrintText(std::string(70, 'x') + "\f");
  PrintText(std::string(80, 'y'));  // a whole row from column 1: no line end first
  EXPECT_EQ(Shown(), std::string(70, 'x') + "\x1b[H\x1b[2J" + std::string(80, 'y'));
}

TEST_F(ScreenConsole, CursorRightAndLeftWrapAtTheRowEnds) {
  PrintText(std::string(78, 'x') + "\x1c");  // column 80, the last one
  PrintText("\x1c");                          // to column 1 of the next row
  PrintText("\x1d");                          // back to the last column of the row above
  PrintText("z");                             // placed in column 80, no wrap before it
  EXPECT_EQ(Shown(), std::string(78, 'x') + "\x1b[80G" + "\x1b[B\x1b[1G" + "\x1b[A\x1b[80G" + "z");
}

TEST_F(ScreenConsole, CursorIsShownForEachInterpreterCallAndAtTheEnd) {
  PrintText(std::string(40, 'x'));
  HandConsoleToInterpreter();
  TakeConsoleBack();  // the terminal gave no answer at the start: column 1
  PrintText(std::string(80, 'y'));
  GiveScreenBack();
  EXPECT_EQ(Shown(), std::string(40, 'x') + "\x1b[?25h\x1b[?25l" + std::string(80, 'y') + "\x1b[?25h");
}

TEST_F(ScreenConsole, ProgramEndWithoutOutputLeavesTheScreenAlone) {
  GiveScreenBack();
  EXPECT_EQ(screen, "");
}

TEST_F(ScreenConsole, DirectLineEndOfTheErrorReportStartsTheLineAgain) {
  PrintText(std::string(70, 'x'));
  NoteDirectLineEnd();
  PrintText(std::string(80, 'y'));
  EXPECT_EQ(Shown(), std::string(70, 'x') + std::string(80, 'y'));
}

}  // namespace
}  // namespace pell
