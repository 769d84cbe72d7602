// The DOS test tools, each run under DOSBox the way the suite uses it, so that a fault in a
// tool shows here and not as a puzzling failure of a program test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/support/dosbox.h"

namespace {

using namespace dos_testing;

TEST(ErrorLevelBatch, WritesTheExactLevel) {
  SKIP_WITHOUT_DOSBOX();
  const std::vector<int> kLevels = {0, 1, 2, 9, 10, 99, 100, 128, 254, 255};
  DosBox dosbox;
  for (int level : kLevels) {
    dosbox.Line("D:\\EXITWITH " + std::to_string(level));
    dosbox.SaveErrorLevel("C:\\L" + std::to_string(level) + ".TXT");
  }
  ASSERT_EQ(dosbox.Run(), "");
  for (int level : kLevels) {
    EXPECT_EQ(ReadErrorLevel(dosbox.C() / ("L" + std::to_string(level) + ".TXT")), level);
  }
}

TEST(VecDump, SameTwiceInARow_AndAHookShowsAsItsVector) {
  SKIP_WITHOUT_DOSBOX();
  DosBox dosbox(DosBox::KeyTyper::kNone);
  dosbox.Line("D:\\VECDUMP A.BIN");
  dosbox.Line("D:\\VECDUMP B.BIN");
  dosbox.Line("D:\\KEYTYPE");
  dosbox.Line("D:\\VECDUMP C.BIN");
  ASSERT_EQ(dosbox.Run(), "");
  const auto a = ReadVectorDump(dosbox.C() / "A.BIN");
  const auto b = ReadVectorDump(dosbox.C() / "B.BIN");
  const auto c = ReadVectorDump(dosbox.C() / "C.BIN");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(VectorChanges(*a, *b), std::vector<std::string>{});
  const std::vector<std::string> changes = VectorChanges(*a, *c);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].substr(0, 4), "16h=");
}

TEST(VecDump, CtrlBreakFlagAsSetBrkLeftIt) {
  SKIP_WITHOUT_DOSBOX();
  DosBox dosbox;
  dosbox.Line("D:\\SETBRK 1");
  dosbox.Line("D:\\VECDUMP ON.BIN");
  dosbox.Line("D:\\SETBRK 0");
  dosbox.Line("D:\\VECDUMP OFF.BIN");
  ASSERT_EQ(dosbox.Run(), "");
  const auto on = ReadVectorDump(dosbox.C() / "ON.BIN");
  const auto off = ReadVectorDump(dosbox.C() / "OFF.BIN");
  ASSERT_TRUE(on && off);
  EXPECT_EQ(on->ctrl_break, 1);
  EXPECT_EQ(off->ctrl_break, 0);
}

TEST(ScrDump, RowsCursorAndMode) {
  SKIP_WITHOUT_DOSBOX();
  DosBox dosbox;
  dosbox.Line("CLS");
  dosbox.Line("ECHO first row");
  dosbox.Line("ECHO second row");
  dosbox.Line("D:\\SCRDUMP ECHOED.BIN");
  dosbox.Line("CLS");
  dosbox.Line("D:\\SCRMARK bottom mark");
  dosbox.Line("D:\\SCRDUMP MARKED.BIN");
  ASSERT_EQ(dosbox.Run(), "");

  const auto echoed = ReadScreenDump(dosbox.C() / "ECHOED.BIN");
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->Row(0), "first row");
  EXPECT_EQ(echoed->Row(1), "second row");
  EXPECT_EQ(echoed->Row(2), "");
  EXPECT_EQ(echoed->Attribute(0, 0), 0x07);
  EXPECT_EQ(echoed->cursor_row, 2);
  EXPECT_EQ(echoed->cursor_column, 0);
  EXPECT_FALSE(echoed->CursorHidden());
  EXPECT_EQ(echoed->mode, 3);
  EXPECT_EQ(echoed->columns, 80);
  EXPECT_EQ(echoed->last_row, 24);
  EXPECT_EQ(echoed->keys_typed, -1);

  // The mark stands on the last row; the cursor has not moved from the top left.
  const auto marked = ReadScreenDump(dosbox.C() / "MARKED.BIN");
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->Row(24), "bottom mark");
  EXPECT_EQ(marked->Row(0), "");
  EXPECT_EQ(marked->cursor_row, 0);
  EXPECT_EQ(marked->cursor_column, 0);
}

// PAUSE waits for a key: with KEYTYPE resident it gets one, and the batch goes on.
TEST(KeyType, EndsEachKeyWait_AndKeepsTheScreenOfThatMoment) {
  SKIP_WITHOUT_DOSBOX();
  DosBox dosbox(DosBox::KeyTyper::kNone);
  dosbox.Line("D:\\KEYTYPE");
  dosbox.Line("D:\\KEYTYPE");  // a second start finds the first resident and stays out
  dosbox.Line("CLS");
  dosbox.Line("ECHO before the wait");
  dosbox.Line("PAUSE");
  dosbox.Line("PAUSE");
  dosbox.Line("D:\\KEYTYPE /D TWO.BIN");
  dosbox.Line("D:\\KEYTYPE /D NONE.BIN");
  dosbox.Line("D:\\VECDUMP A.BIN");
  ASSERT_EQ(dosbox.Run(30s), "");

  const auto two = ReadScreenDump(dosbox.C() / "TWO.BIN");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->keys_typed, 2);
  EXPECT_EQ(two->Row(0), "before the wait");
  EXPECT_NE(two->Row(1), "");  // PAUSE's own prompt
  // The count and the copy start again after each dump.
  const auto none = ReadScreenDump(dosbox.C() / "NONE.BIN");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->keys_typed, 0);
  EXPECT_EQ(none->Row(0), "");
}

// A key put into the buffer ahead is what the next key read gets: no wait, nothing typed.
TEST(KeyType, KeyTypedAhead_EndsTheNextWaitWithoutATypedKey) {
  SKIP_WITHOUT_DOSBOX();
  DosBox dosbox(DosBox::KeyTyper::kNone);
  dosbox.Line("D:\\KEYTYPE");
  dosbox.Line("D:\\KEYTYPE /P");
  dosbox.Line("PAUSE");
  dosbox.Line("D:\\KEYTYPE /D AHEAD.BIN");
  ASSERT_EQ(dosbox.Run(30s), "");
  const auto ahead = ReadScreenDump(dosbox.C() / "AHEAD.BIN");
  ASSERT_TRUE(ahead);
  EXPECT_EQ(ahead->keys_typed, 0);
}

// MEMHOLD leaves exactly the asked amount for the next program, and refuses to hold more
// than there is.
TEST(MemHold, LeavesTheAskedKilobytesFree) {
  SKIP_WITHOUT_DOSBOX();
  DosBox dosbox;
  dosbox.Line("D:\\MEMFREE FREE0.TXT");
  for (int kilobytes : {550, 300, 100}) {
    dosbox.Line("D:\\MEMHOLD " + std::to_string(kilobytes));
    dosbox.Line("D:\\MEMFREE FREE" + std::to_string(kilobytes) + ".TXT");
  }
  dosbox.Line("D:\\MEMHOLD 200");
  dosbox.SaveErrorLevel("TOOMUCH.TXT");
  dosbox.Line("D:\\MEMFREE FREELAST.TXT");
  ASSERT_EQ(dosbox.Run(), "");

  auto paragraphs = [&](const std::string& file) { return ReadNumber(dosbox.C() / file); };
  EXPECT_GT(paragraphs("FREE0.TXT"), 600 * 64);
  for (int kilobytes : {550, 300, 100}) {
    EXPECT_EQ(paragraphs("FREE" + std::to_string(kilobytes) + ".TXT"), kilobytes * 64);
  }
  EXPECT_EQ(ReadErrorLevel(dosbox.C() / "TOOMUCH.TXT"), 2);
  EXPECT_EQ(paragraphs("FREELAST.TXT"), 100 * 64);
}

}  // namespace

namespace {

// The suite writes "PROGRAM tail > file": DOSBox's shell hands the program the tail without
// the redirection and without the blank before it, so the target directory has no trailing
// blank. A tail of its own keeps its blanks.
TEST(TailDump, RedirectionLeavesNoBlankInTheTail) {
  SKIP_WITHOUT_DOSBOX();
  const struct {
    std::string directory;
    std::string line;
    std::string tail;
  } kRows[] = {
      {"A", "D:\\TAILDUMP ..\\SRC > ..\\OUT.TXT", " ..\\SRC"},
      {"B", "D:\\TAILDUMP ..\\SRC> ..\\OUT.TXT", " ..\\SRC"},
      {"C", "D:\\TAILDUMP  c:\\x y", "  c:\\x y"},
      {"D", "D:\\TAILDUMP", ""},
  };
  DosBox dosbox;
  for (const auto& row : kRows) {
    dosbox.Line("MD " + row.directory);
    dosbox.Line("CD " + row.directory);
    dosbox.Line(row.line);
    dosbox.Line("CD \\");
  }
  ASSERT_EQ(dosbox.Run(), "");
  for (const auto& row : kRows) {
    const std::string tail = ReadIfExists(dosbox.C() / row.directory / "TAIL.BIN");
    ASSERT_FALSE(tail.empty()) << row.line;
    EXPECT_EQ(static_cast<size_t>(static_cast<uint8_t>(tail[0])), row.tail.size()) << row.line;
    EXPECT_EQ(tail.substr(1), row.tail + "\r") << row.line;
  }
}

}  // namespace

namespace {

// NOISY writes its 25 lines, leaving the cursor on the last row, and then runs the program
// in NOISYRUN with its own command tail, unchanged.
TEST(Noisy, WritesItsLinesThenRunsTheNamedProgramWithTheSameTail) {
  SKIP_WITHOUT_DOSBOX();
  DosBox dosbox;
  dosbox.Line("CLS");
  dosbox.Line("SET NOISYRUN=D:\\TAILDUMP.COM");
  dosbox.Line("D:\\NOISY /C DEL X.TXT");
  dosbox.Line("D:\\SCRDUMP SCREEN.BIN");
  dosbox.Line("SET NOISYRUN=");
  dosbox.Line("D:\\NOISY /C DEL X.TXT > NUL");
  dosbox.SaveErrorLevel("WITHOUT.TXT");
  ASSERT_EQ(dosbox.Run(), "");
  EXPECT_EQ(ReadIfExists(dosbox.C() / "TAIL.BIN"), std::string("\x0d /C DEL X.TXT\r"));
  const auto screen = ReadScreenDump(dosbox.C() / "SCREEN.BIN");
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->Row(0), "NOISY 02");
  EXPECT_EQ(screen->Row(23), "NOISY 25");
  EXPECT_EQ(screen->cursor_row, 24);
  EXPECT_EQ(ReadErrorLevel(dosbox.C() / "WITHOUT.TXT"), 2);  // no NOISYRUN: it says so
}

}  // namespace
