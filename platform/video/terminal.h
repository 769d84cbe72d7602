// The screen and keyboard of the text console, stood in for by the host terminal.
//
// Screen output goes to the terminal on standard output, each call as one write. The terminal
// keeps its own cursor and scrolls by itself; whoever draws on it keeps the column count. From
// the first time the cursor is hidden or the keyboard's settings are changed, SIGTERM and SIGHUP
// give the cursor and the settings back before the process ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace video {

// Whether standard input and standard output are a terminal.
bool InputIsTerminal();
bool OutputIsTerminal();

// Each byte as the glyph the DOS screen font shows for it (code page 437, in UTF-8), one cell
// per byte, so that the caller's column count and the terminal's stay the same. Byte 0 shows as
// a blank, as on the DOS screen.
void PutGlyphs(std::string_view bytes);
// Column 1 of the next row; at the bottom the terminal scrolls.
void NextLine();
void Bell();
// Row 1, column 1.
void HomeCursor();
// Clears the screen to blanks and homes the cursor.
void ClearScreen();
// A column of the cursor's row (1-based); the terminal clamps at its last column.
void MoveCursorToColumn(int column);
// One row up or down; the terminal clamps at its top and bottom rows.
void MoveCursorUp();
void MoveCursorDown();
// The terminal's plain colours: the stand-in for the DOS attribute 07h.
void ResetAttribute();
void HideCursor();
void ShowCursor();

// A cursor position on the terminal, 1-based.
struct CursorPosition {
  int row = 1;
  int column = 1;
};
// Asks the terminal where its cursor stands and waits at most `timeout` for the answer. Only
// when standard input and output are a terminal; nullopt otherwise or when no answer comes.
// Keys typed meanwhile are put back into the input where the system allows it.
std::optional<CursorPosition> AskCursorPosition(std::chrono::milliseconds timeout);
// The terminal's row count; 25 when it cannot be told.
int ScreenRows();
// The console's line width on this screen: 40 on a 40-column text screen, else 80. A terminal
// is always 80: the line and its wrap are the console's there.
int LineWidth();

// BIOS keyboard as DOS 0Ch/07h uses it: throw away what was typed ahead, then wait for one key
// without echo; the terminal's settings are put back afterwards (also when a signal ends the
// process meanwhile). Returns the key's byte; 0 at the end of input.
uint8_t FlushAndReadKey();

// Whether SIGTERM or SIGHUP (`signal_number`) has the screen's end handler in this process.
bool CatchesSignal(int signal_number);

// In-process tests: what would go to the terminal is appended to `sink` instead (nullptr: the
// terminal again).
void CaptureOutput(std::string* sink);

}  // namespace video
