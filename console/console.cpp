// The console's state and its three printing operations, on the screen or on redirected
// standard output.
#include "console/console.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/dos/devices.h"
#include "platform/dos/files.h"
#include "platform/video/terminal.h"

namespace pell {
namespace {

constexpr uint8_t kNul = 0;
constexpr uint8_t kBell = 7;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kHomeCode = 11;
constexpr uint8_t kClearCode = 12;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kRightCode = 28;
constexpr uint8_t kLeftCode = 29;
constexpr uint8_t kUpCode = 30;
constexpr uint8_t kDownCode = 31;
constexpr uint8_t kFirstPrintable = 32;
constexpr size_t kTabWidth = 8;  // tab stops at the columns 9, 17, ..., 81
constexpr int kDefaultRows = 25;
constexpr std::string_view kNoteLineEnd = "\r\n";  // as every line the program writes

// A terminal that answers at all answers within a few milliseconds; one that never answers
// costs this wait once, at the start, and is not asked again.
constexpr std::chrono::milliseconds kFirstAnswerWait{100};
constexpr std::chrono::milliseconds kAnswerWait{200};

// What NoteScreenState found on the terminal when the program started.
struct ScreenAtStart {
  size_t column = 1;
  std::optional<int> row;  // unknown when the terminal did not say
  int rows = kDefaultRows;
  size_t line_width = kLineWidth;  // 40 on a 40-column DOS screen
  bool terminal_answers = false;
};

struct ConsoleState {
  ConsoleMode mode = ConsoleMode::Redirected;
  size_t line_width = kLineWidth;  // the screen's, in both modes
  bool input_is_console = false;
  size_t column = 1;
  std::optional<int> row;
  bool attribute_set = false;
  bool cursor_hidden = false;
  bool screen_touched = false;  // written, or handed to an interpreter
  std::string glyphs;           // characters placed but not yet sent to the terminal
  bool report_lost = false;     // a redirected write was refused or cut short
  std::string held_notes;       // lines for standard error, written once the report has ended
};

ScreenAtStart& AtStart() {
  static ScreenAtStart noted;
  return noted;
}

ConsoleState& Console() {
  static ConsoleState console;
  return console;
}

bool IsConsoleDevice(dos::Handle handle) {
  dos::DosResult<uint16_t> info = dos::GetDeviceInfo(handle);
  return info.ok() && (*info & dos::kInfoIsDevice) != 0 &&
         (*info & (dos::kInfoConsoleInput | dos::kInfoConsoleOutput)) != 0;
}

// --- Redirected ------------------------------------------------------------------------------

void WriteByte(uint8_t byte) {
  // A write that standard output does not take does not stop the report; the run goes on as it
  // would, and only its exit status says that the report was lost.
  dos::DosResult<uint16_t> written = dos::Write(dos::kStandardOutput, &byte, 1);
  if (!written || written.value() != 1) Console().report_lost = true;
}

void RedirectedLineEnd() {
  WriteByte(kCarriageReturn);
  WriteByte(kLineFeed);
  Console().column = 1;
}

void WriteRedirected(std::string_view text) {
  for (char c : text) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (byte == kNul) continue;
    if (byte == kCarriageReturn || byte == kLineFeed) {
      RedirectedLineEnd();
      continue;
    }
    WriteByte(byte);
    if (byte >= kFirstPrintable) ++Console().column;
  }
}

// --- Screen ----------------------------------------------------------------------------------

void SendGlyphs() {
  if (Console().glyphs.empty()) return;
  video::PutGlyphs(Console().glyphs);
  Console().glyphs.clear();
}

// The screen is taken over by its first output: plain colours, and no cursor while we run.
void TakeScreen() {
  ConsoleState& console = Console();
  console.screen_touched = true;
  if (!console.attribute_set) {
    video::ResetAttribute();
    console.attribute_set = true;
  }
  if (!console.cursor_hidden) {
    video::HideCursor();
    console.cursor_hidden = true;
  }
}

void ScreenLineEnd() {
  SendGlyphs();
  video::NextLine();
  Console().column = 1;
  if (Console().row) Console().row = std::min(*Console().row + 1, AtStart().rows);
}

// The wrap comes before a character that finds the line full, not after the 80th: so a line
// end right after exactly 80 characters leaves no empty row.
void PlaceGlyph(uint8_t byte) {
  if (Console().column > Console().line_width) ScreenLineEnd();
  Console().glyphs += static_cast<char>(byte);
  ++Console().column;
}

void Tab() {
  do {
    PlaceGlyph(' ');
  } while ((Console().column - 1) % kTabWidth != 0);
}

enum class TextArea { Kept, Cleared };

void CursorHome(TextArea area) {
  SendGlyphs();
  if (area == TextArea::Cleared) {
    video::ClearScreen();
  } else {
    video::HomeCursor();
  }
  Console().column = 1;
  Console().row = 1;
}

bool OnRow(int row) { return Console().row && *Console().row == row; }

// Right from the last column goes to column 1 of the next row, except on the bottom row.
void CursorRight() {
  SendGlyphs();
  ConsoleState& console = Console();
  if (console.column < console.line_width) {
    ++console.column;
    video::MoveCursorToColumn(static_cast<int>(console.column));
  } else if (!OnRow(AtStart().rows)) {
    video::MoveCursorDown();
    video::MoveCursorToColumn(1);
    console.column = 1;
    if (console.row) ++*console.row;
  }
}

// Left from column 1 goes to the last column of the row above, except on the top row.
void CursorLeft() {
  SendGlyphs();
  ConsoleState& console = Console();
  if (console.column > 1) {
    console.column = std::min(console.column, console.line_width + 1) - 1;
    video::MoveCursorToColumn(static_cast<int>(console.column));
  } else if (!OnRow(1)) {
    video::MoveCursorUp();
    video::MoveCursorToColumn(static_cast<int>(console.line_width));
    console.column = console.line_width;
    if (console.row) --*console.row;
  }
}

enum class Direction { Up, Down };

void CursorVertical(Direction direction) {
  SendGlyphs();
  std::optional<int>& row = Console().row;
  if (direction == Direction::Up) {
    video::MoveCursorUp();
    if (row) row = std::max(*row - 1, 1);
  } else {
    video::MoveCursorDown();
    if (row) row = std::min(*row + 1, AtStart().rows);
  }
}

void ScreenControl(uint8_t code) {
  switch (code) {
    case kBell: SendGlyphs(); video::Bell(); break;
    case kTab: Tab(); break;
    case kLineFeed:
    case kCarriageReturn: ScreenLineEnd(); break;
    case kHomeCode: CursorHome(TextArea::Kept); break;
    case kClearCode: CursorHome(TextArea::Cleared); break;
    case kRightCode: CursorRight(); break;
    case kLeftCode: CursorLeft(); break;
    case kUpCode: CursorVertical(Direction::Up); break;
    case kDownCode: CursorVertical(Direction::Down); break;
    default: PlaceGlyph(code); break;  // the other control codes show as glyphs
  }
}

void WriteScreen(std::string_view text) {
  TakeScreen();
  for (char c : text) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (byte >= kFirstPrintable) {
      PlaceGlyph(byte);
    } else {
      ScreenControl(byte);
    }
  }
  SendGlyphs();
}

// --- Both ------------------------------------------------------------------------------------

// Standard error is not part of the report: what it does not take is not the report's loss.
void WriteNotes(std::string_view notes) {
  (void)dos::Write(dos::kStandardError, notes.data(), static_cast<uint16_t>(notes.size()));
}

void PrintItem(std::string_view text) {
  if (NeedsLineEndFirst(Console().column - 1, text.size(), Console().line_width)) LineEnd();
  if (Console().mode == ConsoleMode::Screen) {
    WriteScreen(text);
  } else {
    WriteRedirected(text);
  }
}

}  // namespace

void NoteScreenState() {
  ScreenAtStart& noted = AtStart();
  noted = ScreenAtStart{};
  noted.rows = video::ScreenRows();
  noted.line_width = static_cast<size_t>(video::LineWidth());
  if (!video::InputIsTerminal() || !video::OutputIsTerminal()) return;
  if (std::optional<video::CursorPosition> at = video::AskCursorPosition(kFirstAnswerWait)) {
    noted.terminal_answers = true;
    noted.row = at->row;
    noted.column = static_cast<size_t>(std::max(at->column, 1));
  }
}

void SettleConsoleMode() {
  ConsoleState& console = Console();
  console = ConsoleState{};
  console.mode = IsConsoleDevice(dos::kStandardOutput) ? ConsoleMode::Screen : ConsoleMode::Redirected;
  console.input_is_console = IsConsoleDevice(dos::kStandardInput);
  // The text mode's column count governs redirected output as well.
  console.line_width = AtStart().line_width;
  if (console.mode == ConsoleMode::Screen) {
    console.column = AtStart().column;
    console.row = AtStart().row;
  }
}

ConsoleMode CurrentConsoleMode() { return Console().mode; }
bool InputIsConsole() { return Console().input_is_console; }
bool ReportWasLost() {
  return Console().report_lost;
}

void PrintLine(std::string_view text) {
  PrintItem(text);
  LineEnd();
}

void PrintText(std::string_view text) { PrintItem(text); }

void PrintNumber(float number) { PrintItem(FormatSingle(number) + " "); }

void PrintCount(uint32_t count) {
  PrintItem(FormatCount(count) + " ");
}

void LineEnd() {
  if (Console().mode == ConsoleMode::Screen) {
    TakeScreen();
    ScreenLineEnd();
  } else {
    RedirectedLineEnd();
  }
}

void HandConsoleToInterpreter() {
  if (Console().mode != ConsoleMode::Screen) return;
  SendGlyphs();
  Console().screen_touched = true;
  video::ShowCursor();
  Console().cursor_hidden = false;
}

// Interpreters end their output with a line end; without an answer from the terminal that is
// where the cursor is taken to stand.
void TakeConsoleBack() {
  ConsoleState& console = Console();
  if (console.mode != ConsoleMode::Screen) return;
  std::optional<video::CursorPosition> at;
  if (AtStart().terminal_answers) at = video::AskCursorPosition(kAnswerWait);
  console.column = at ? static_cast<size_t>(std::max(at->column, 1)) : 1;
  console.row = at ? std::optional<int>(at->row) : std::nullopt;
  video::HideCursor();
  console.cursor_hidden = true;
  // The DOS screen's last row lies below the text area: an interpreter that left the cursor
  // there gets a line end, which brings it back into the area. A terminal has no such row.
  if (console.row && *console.row > AtStart().rows) ScreenLineEnd();
}

void PrintNote(std::string_view line) {
  ConsoleState& console = Console();
  std::string note(line);
  note += kNoteLineEnd;
  if (console.mode == ConsoleMode::Screen && IsConsoleDevice(dos::kStandardError)) {
    console.held_notes += note;
  } else {
    WriteNotes(note);
  }
}

void GiveScreenBack() {
  ConsoleState& console = Console();
  if (console.mode == ConsoleMode::Screen && console.screen_touched) {
    SendGlyphs();
    video::ShowCursor();
    console.cursor_hidden = false;
  }
  // Written in pieces a write can take, from where the report left the cursor.
  constexpr size_t kPiece = 0x8000;
  for (size_t at = 0; at < console.held_notes.size(); at += kPiece) {
    WriteNotes(std::string_view(console.held_notes).substr(at, kPiece));
  }
  console.held_notes.clear();
}

void NoteDirectLineEnd() {
  ConsoleState& console = Console();
  console.column = 1;
  if (console.row) console.row = std::min(*console.row + 1, AtStart().rows);
}

}  // namespace pell
