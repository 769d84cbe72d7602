// What a DOS program run leaves of the machine, under DOSBox: the interrupt vectors and
// DOS's Ctrl-Break flag as before the run, and in Screen mode the text screen (its rows,
// the reserved last row, the attribute) and the cursor with its shape given back. The
// screen is read from display memory by SCRDUMP after the run, and by KEYTYPE at the
// moment a key prompt waits.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "dos/support/dosbox.h"
#include "dos/support/paired_run.h"

namespace {

using namespace dos_testing;

constexpr char kPrompt[] = "Hit any key to return to system";

PairedCase Complete(const DosProgram& program, const std::string& label) {
  return CaseOf(program, label, {{"SRC/A.TXT", ""}, {"SRC/B.TXT", ""}});
}

PairedCase Failing(const DosProgram& program, const std::string& label) {
  PairedCase c = Complete(program, label);
  c.comspec = "C:\\NO\\SUCH.COM";
  return c;
}

PairedCase OnScreen(PairedCase c) {
  c.dos_redirections = "";
  return c;
}

// The rows 1 to 24 after `lines` were written into the text area, each with a line end:
// the area scrolls at its bottom, so once it is full its last row is the empty one the
// cursor stands on.
std::vector<std::string> TextArea(const std::vector<std::string>& lines) {
  std::vector<std::string> rows(24);
  const size_t shown = std::min<size_t>(lines.size(), 23);
  const size_t first = lines.size() >= 24 ? lines.size() - 23 : 0;
  for (size_t i = 0; i < (lines.size() >= 24 ? shown : lines.size()); ++i) {
    rows[i] = lines[first + i];
  }
  return rows;
}

std::vector<std::string> Rows(const ScreenDump& dump, int count) {
  std::vector<std::string> rows;
  for (int row = 0; row < count; ++row) rows.push_back(WithoutErrorLocation(dump.Row(row)));
  return rows;
}

std::vector<std::string> Masked(std::vector<std::string> lines) {
  for (std::string& line : lines) line = WithoutErrorLocation(line);
  return lines;
}

std::vector<std::string> WithEmptyRow(std::vector<std::string> rows) {
  rows.push_back("");
  return rows;
}

// A screen that a SCRDUMP or KEYTYPE /D line of the case wrote into the case's directory.
std::optional<ScreenDump> Screen(const PairedResult& result, const std::string& file) {
  return ReadScreenDump(result.dos_dir / file);
}

void ExpectCursorShapeAsBefore(const ScreenDump& before, const ScreenDump& after) {
  EXPECT_EQ(after.cursor_start, before.cursor_start);
  EXPECT_EQ(after.cursor_end, before.cursor_end);
}

TEST(DosState, VectorsAndCtrlBreakFlagAsBefore) {
  SKIP_WITHOUT_DOS_BUILD();
  std::vector<PairedCase> cases;
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    for (int flag : {0, 1}) {
      const std::string with = " with Ctrl-Break checking " + std::to_string(flag);
      for (const PairedCase& c : {Complete(program, "complete, redirected" + with),
                                  Failing(program, "error, redirected" + with),
                                  OnScreen(Complete(program, "complete, on the screen" + with)),
                                  OnScreen(Failing(program, "error with key prompt" + with))}) {
        cases.push_back(Around(c,
                               {"D:\\SETBRK " + std::to_string(flag), "D:\\VECDUMP ..\\BEFORE.BIN"},
                               {"D:\\VECDUMP ..\\AFTER.BIN", "CLS"}));
      }
    }
  }
  // In a DOSBox start of their own: KEYTYPE is resident before the first dump, so in both.
  CheckEachCase(cases, [](const PairedCase& c, const PairedResult& result) {
    const auto before = ReadVectorDump(result.dos_dir / "BEFORE.BIN");
    const auto after = ReadVectorDump(result.dos_dir / "AFTER.BIN");
    ASSERT_TRUE(before && after);
    EXPECT_EQ(VectorChanges(*before, *after), std::vector<std::string>{});
    EXPECT_EQ(after->ctrl_break, before->ctrl_break);
    // The flag that the case's SETBRK line set.
    EXPECT_EQ(c.dos_before.front(), "D:\\SETBRK " + std::to_string(before->ctrl_break));
    EXPECT_EQ(result.dos_level, c.comspec.empty() ? 0 : 1);
  });
}

// During each interpreter call the program's vectors and the Ctrl-Break flag are the user's
// again: VECRUN, named in COMSPEC, writes what it is handed before it runs the stand-in. Only
// the terminate address (22h) is the interpreter's own, which EXEC sets for every child.
TEST(DosState, InterpreterIsHandedTheVectorsAndCtrlBreakFlagAsBefore) {
  SKIP_WITHOUT_DOS_BUILD();
  std::vector<PairedCase> cases;
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    for (int flag : {0, 1}) {
      cases.push_back(
          Around(CaseOf(program, "Ctrl-Break checking " + std::to_string(flag),
                        {{"SRC/A.TXT", ""}, {"SRC/B.TXT", ""}}),
                 {"D:\\SETBRK " + std::to_string(flag), "SET COMSPEC=D:\\VECRUN.COM",
                  "SET LISTRUN=D:\\" + program.interpreter, "D:\\VECDUMP ..\\BEFORE.BIN"},
                 {"SET LISTRUN="}));
    }
  }
  CheckEachCase(cases, [](const PairedCase& c, const PairedResult& result) {
    ExpectCompleteLikeLinux(c, result);
    const auto before = ReadVectorDump(result.dos_dir / "BEFORE.BIN");
    auto during = ReadVectorDump(result.dos_dir / "DURING.BIN");
    ASSERT_TRUE(before && during);
    constexpr size_t kTerminateAddress = 0x22;
    during->vectors[kTerminateAddress] = before->vectors[kTerminateAddress];
    EXPECT_EQ(VectorChanges(*before, *during), std::vector<std::string>{});
    EXPECT_EQ(during->ctrl_break, before->ctrl_break);
  });
}

// From the top of a cleared screen: the report's lines on the rows, in attribute 07h, the
// cursor on the row below them, in the shape it had before.
TEST(DosScreen, ReportOnTheRows_CursorGivenBackInItsShape) {
  SKIP_WITHOUT_DOS_BUILD();
  const std::vector<PairedCase> cases = ForBothPrograms([](const DosProgram& program) {
    return Around(OnScreen(Complete(program, "from the top")),
                  {"CLS", "D:\\SCRDUMP ..\\BEFORE.BIN"}, {"D:\\SCRDUMP ..\\AFTER.BIN"});
  });
  CheckEachCase(cases, [](const PairedCase&, const PairedResult& result) {
    const auto before = Screen(result, "BEFORE.BIN");
    const auto after = Screen(result, "AFTER.BIN");
    ASSERT_TRUE(before && after);
    const std::vector<std::string> lines = ReportLines(result.linux_report);
    EXPECT_EQ(Rows(*after, 25), WithEmptyRow(TextArea(lines)));
    for (int column = 0; column < 80; ++column) {
      EXPECT_EQ(after->Attribute(2, column), 0x07) << "column " << column;
    }
    EXPECT_EQ(after->cursor_row, lines.size());
    EXPECT_EQ(after->cursor_column, 0);
    ExpectCursorShapeAsBefore(*before, *after);
    EXPECT_EQ(result.dos_report, "");  // nothing went to the file
    EXPECT_EQ(result.dos_level, 0);
  });
}

// Started low on the screen, the report scrolls rows 1 to 24 only: the last row keeps its
// mark. Started on the last row itself, the first line comes on row 24 all the same.
TEST(DosScreen, TextAreaEndsOneRowAboveTheLast) {
  SKIP_WITHOUT_DOS_BUILD();
  std::vector<PairedCase> cases;
  for (int rows_before : {20, 25}) {
    PairedCase c =
        OnScreen(Complete(kPellaxo, std::to_string(rows_before) + " rows written before"));
    c.dos_before = {"CLS"};
    for (int row = 1; row <= rows_before; ++row) {
      c.dos_before.push_back("ECHO ROW " + std::to_string(row));
    }
    c.dos_before.push_back("D:\\SCRMARK THE LAST ROW STAYS");
    c.dos_after = {"D:\\SCRDUMP ..\\AFTER.BIN"};
    cases.push_back(c);
  }
  CheckEachCase(cases, [](const PairedCase& c, const PairedResult& result) {
    const auto after = Screen(result, "AFTER.BIN");
    ASSERT_TRUE(after);
    std::vector<std::string> lines;  // what the case's ECHO lines wrote, then the report
    for (const std::string& line : c.dos_before) {
      if (line.starts_with("ECHO ")) lines.push_back(line.substr(5));
    }
    for (const std::string& line : ReportLines(result.linux_report)) lines.push_back(line);
    std::vector<std::string> expected = TextArea(lines);
    expected.push_back("THE LAST ROW STAYS");
    EXPECT_EQ(Rows(*after, 25), expected);
    EXPECT_EQ(after->cursor_row, 23);
    EXPECT_EQ(after->cursor_column, 0);
  });
}

// The error report on the screen with the key prompt: while the program waits, the report,
// an empty row and the prompt stand on the screen and the cursor is hidden; the one key
// KEYTYPE types ends the wait, and the cursor comes back in its shape.
TEST(DosScreen, KeyPrompt_CursorHiddenWhileItWaits_OneKeyEndsIt) {
  SKIP_WITHOUT_DOS_BUILD();
  std::vector<PairedCase> cases = ForBothPrograms([](const DosProgram& program) {
    return Around(OnScreen(Failing(program, "error on the screen")),
                  {"CLS", "D:\\SCRDUMP ..\\BEFORE.BIN", "D:\\KEYTYPE /D ..\\NONE.BIN"},
                  {"D:\\KEYTYPE /D ..\\WAIT.BIN", "D:\\SCRDUMP ..\\AFTER.BIN"});
  });
  // Input from NUL: the same report on the screen, and no prompt.
  PairedCase no_prompt = Failing(kPellaxo, "error on the screen, input not the console");
  no_prompt.dos_redirections = "< NUL";
  cases.push_back(Around(no_prompt, {"CLS", "D:\\KEYTYPE /D ..\\NONE.BIN"},
                         {"D:\\KEYTYPE /D ..\\WAIT.BIN", "D:\\SCRDUMP ..\\AFTER.BIN"}));
  CheckEachCase(cases, [](const PairedCase& c, const PairedResult& result) {
    const bool prompt = c.dos_redirections.empty();  // input from the console
    const auto waiting = Screen(result, "WAIT.BIN");
    const auto after = Screen(result, "AFTER.BIN");
    ASSERT_TRUE(waiting && after);
    EXPECT_EQ(waiting->keys_typed, prompt ? 1 : 0);
    std::vector<std::string> lines = Masked(ReportLines(result.linux_report));
    if (prompt) {
      lines.push_back("");
      lines.push_back(kPrompt);
      EXPECT_EQ(Rows(*waiting, static_cast<int>(lines.size())), lines);
      EXPECT_TRUE(waiting->CursorHidden());
      const auto before = Screen(result, "BEFORE.BIN");
      ASSERT_TRUE(before);
      ExpectCursorShapeAsBefore(*before, *after);
    }
    EXPECT_EQ(Rows(*after, static_cast<int>(lines.size()) + 1), WithEmptyRow(lines));
    EXPECT_EQ(after->cursor_row, lines.size());
    EXPECT_FALSE(after->CursorHidden());
    EXPECT_EQ(result.dos_level, 1);
  });
}

// A key typed before the prompt is thrown away: the program still waits, and the key
// KEYTYPE types then is the one that ends the wait.
TEST(DosScreen, KeyPrompt_KeyTypedAheadDoesNotEndTheWait) {
  SKIP_WITHOUT_DOS_BUILD();
  const std::vector<PairedCase> cases = ForBothPrograms([](const DosProgram& program) {
    return Around(OnScreen(Failing(program, "key typed ahead")),
                  {"CLS", "D:\\KEYTYPE /D ..\\NONE.BIN", "D:\\KEYTYPE /P"},
                  {"D:\\KEYTYPE /D ..\\WAIT.BIN"});
  });
  CheckEachCase(cases, [](const PairedCase&, const PairedResult& result) {
    const auto waiting = Screen(result, "WAIT.BIN");
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->keys_typed, 1);
    const int prompt_row = static_cast<int>(ReportLines(result.linux_report).size() + 1);
    EXPECT_EQ(WithoutErrorLocation(waiting->Row(prompt_row)), kPrompt);
    EXPECT_EQ(result.dos_level, 1);
  });
}

}  // namespace

namespace {

// The text screen as the run sequence and an interpreter that writes to it leave it: the
// program's line ends scroll rows 1 to 24 only; DOS's own output (the interpreter's) scrolls
// the whole screen at its last row.
class ScreenModel {
 public:
  void ProgramLine(const std::string& text) {
    Put(text);
    ProgramLineEnd();
  }
  // A line end from row 24 or from below the text area: rows 1 to 24 scroll.
  void ProgramLineEnd() {
    column_ = 0;
    if (row_ >= kLastTextRow) {
      Scroll(kLastTextRow);
      row_ = kLastTextRow;
    } else {
      ++row_;
    }
  }
  void InterpreterLine(const std::string& text) {
    Put(text);
    column_ = 0;
    if (row_ == kLastRow) {
      Scroll(kLastRow);
    } else {
      ++row_;
    }
  }
  // Back from an interpreter that left the cursor below the text window: a line end first.
  void TakeBack() {
    if (row_ > kLastTextRow) ProgramLineEnd();
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (std::string row : rows_) {
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(row);
    }
    return rows;
  }
  int row() const { return row_; }

 private:
  static constexpr int kLastTextRow = 23;  // 0-based: the 24th row
  static constexpr int kLastRow = 24;
  void Put(const std::string& text) {
    std::string& row = rows_[row_];
    if (row.size() < column_ + text.size()) row.resize(column_ + text.size(), ' ');
    row.replace(column_, text.size(), text);
    column_ += text.size();
  }
  void Scroll(int last) {
    for (int row = 0; row < last; ++row) rows_[row] = rows_[row + 1];
    rows_[last].clear();
  }
  std::array<std::string, 25> rows_;
  int row_ = 0;
  size_t column_ = 0;
};

// NOISY, named in COMSPEC, writes 25 lines before it runs the real interpreter, so every
// interpreter call leaves the cursor on the screen's last row, below the text window. The
// program then ends the line first: its next output comes on row 24, and row 25 is never
// written by it.
TEST(DosScreen, InterpreterLeavesTheCursorBelowTheWindow_LineEndFirst) {
  SKIP_WITHOUT_DOS_BUILD();
  const std::vector<PairedCase> cases = ForBothPrograms([](const DosProgram& program) {
    return Around(OnScreen(Complete(program, "an interpreter that writes 25 lines")),
                  {"SET NOISYRUN=D:\\" + program.interpreter, "SET COMSPEC=D:\\NOISY.COM", "CLS"},
                  {"D:\\SCRDUMP ..\\AFTER.BIN"});
  });
  CheckEachCase(cases, [](const PairedCase&, const PairedResult& result) {
    ASSERT_EQ(result.dos_after, result.linux_after);  // moved
    const auto after = Screen(result, "AFTER.BIN");
    ASSERT_TRUE(after);
    // The run sequence calls the interpreter after the 4th line of the report (the listing),
    // after the 6th (deleting DIR1.LST) and after the 10th once for each moved file.
    const std::vector<std::string> lines = ReportLines(result.linux_report);
    ASSERT_EQ(lines.size(), 14u) << result.linux_report;
    const size_t moved = 2;
    ScreenModel expected;
    auto call = [&] {
      for (int n = 1; n <= 25; ++n) {
        expected.InterpreterLine("NOISY " + std::string(n < 10 ? "0" : "") + std::to_string(n));
      }
      expected.TakeBack();
    };
    for (size_t line = 0; line < lines.size(); ++line) {
      expected.ProgramLine(lines[line]);
      if (line == 3 || line == 5) call();
      if (line == 9) {
        for (size_t file = 0; file < moved; ++file) call();
      }
    }
    EXPECT_EQ(Rows(*after, 25), expected.Rows());
    EXPECT_EQ(after->cursor_row, expected.row());
  });
}

}  // namespace

namespace {

// Redirected, the report goes to the file only: the screen and the cursor stay as they were,
// for a complete run and for an error report alike.
TEST(DosScreen, Redirected_TheScreenIsNotTouched) {
  SKIP_WITHOUT_DOS_BUILD();
  std::vector<PairedCase> cases;
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    for (const PairedCase& c :
         {Complete(program, "complete, redirected"), Failing(program, "error, redirected")}) {
      cases.push_back(Around(c, {"CLS", "ECHO before", "D:\\SCRDUMP ..\\BEFORE.BIN"},
                             {"D:\\SCRDUMP ..\\AFTER.BIN"}));
    }
  }
  CheckEachCase(cases, [](const PairedCase& c, const PairedResult& result) {
    const auto before = Screen(result, "BEFORE.BIN");
    const auto after = Screen(result, "AFTER.BIN");
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->cells, before->cells);
    EXPECT_EQ(after->cursor_row, before->cursor_row);
    EXPECT_EQ(after->cursor_column, before->cursor_column);
    ExpectCursorShapeAsBefore(*before, *after);
    ExpectSameAsLinux(result, c.label);
  });
}

}  // namespace

namespace {

// A line longer than the screen is wide continues on the next row after its 80th character;
// redirected, it stays one line. The source here is 85 characters long, too long for a DOS
// path, so the run ends with an error report (and its key prompt, which KEYTYPE answers).
TEST(DosScreen, TargetLongerThanARowWrapsOnTheScreenOnly) {
  SKIP_WITHOUT_DOS_BUILD();
  std::string tail = "..\\SRC";
  for (int i = 0; i < 8; ++i) tail += "\\ABCDEFGH";
  tail += "\\ABCDEF";
  PairedCase on_screen = OnScreen(Complete(kPellaxo, "85 characters, on the screen"));
  on_screen.tail = tail;
  on_screen.dos_before = {"CLS"};
  on_screen.dos_after = {"D:\\SCRDUMP ..\\AFTER.BIN"};
  PairedCase redirected = Complete(kPellaxo, "85 characters, redirected");
  redirected.tail = tail;
  DosBox dosbox;
  std::vector<PairedResult> results;
  ASSERT_TRUE(RunPaired(dosbox, {on_screen, redirected}, &results));
  ExpectSameAsLinux(results[1], redirected.label);

  std::vector<std::string> rows;
  for (const std::string& line : Masked(ReportLines(results[0].linux_report))) {
    for (size_t start = 0; start == 0 || start < line.size(); start += 80) {
      std::string row = line.substr(start, 80);
      while (!row.empty() && row.back() == ' ') row.pop_back();  // as Row() reads it
      rows.push_back(row);
    }
  }
  rows.push_back("");
  rows.push_back(kPrompt);
  rows.push_back("");
  const auto after = Screen(results[0], "AFTER.BIN");
  ASSERT_TRUE(after);
  EXPECT_EQ(Rows(*after, static_cast<int>(rows.size())), rows);
  EXPECT_EQ(rows[3].size(), 80u);  // the fixture: the target fills a row and goes on
  EXPECT_EQ(rows[4], "BCDEF\\");
}

// In a 40-column text mode the line width is 40 for the redirected report too: the target
// directory that fits behind the heading in 80 columns goes to a line of its own. Otherwise
// the report is the one of the 80-column run, line for line.
TEST(DosScreen, FortyColumnMode_RedirectedReportKeepsTheLineWidth) {
  SKIP_WITHOUT_DOS_BUILD();
  std::vector<PairedCase> cases;
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    for (int mode : {3, 1}) {
      PairedCase c = CaseOf(program, "video mode " + std::to_string(mode),
                            {{"SOURCEDR/A.TXT", ""}, {"SOURCEDR/B.TXT", ""}});
      c.tail = "..\\SOURCEDR";
      cases.push_back(Around(c, {"D:\\VMODE " + std::to_string(mode)}, {"D:\\VMODE 3"}));
    }
  }
  std::vector<PairedResult> results;
  DosBox dosbox;
  ASSERT_TRUE(RunPaired(dosbox, cases, &results));
  const std::string heading = "Building list of all files in ";
  for (size_t i = 0; i < cases.size(); i += 2) {
    ExpectCompleteLikeLinux(cases[i], results[i]);
    std::string wrapped = results[i].dos_report;
    const size_t at = wrapped.find(heading + "..\\SOURCEDR\\\r\n");
    ASSERT_NE(at, std::string::npos) << cases[i].label;
    wrapped.insert(at + heading.size(), "\r\n");
    EXPECT_EQ(WithoutErrorLocation(results[i + 1].dos_report), WithoutErrorLocation(wrapped))
        << cases[i + 1].label;
    EXPECT_EQ(results[i + 1].dos_level, 0) << cases[i + 1].label;
  }
}

}  // namespace
