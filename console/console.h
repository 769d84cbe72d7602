// The console: everything the program reports reaches the user through these operations.
//
// ConsoleMode is settled once at start: standard output on the console device is Screen, where
// the console keeps its own row and column, wraps before the 81st character and hides the cursor
// while the program runs; anything else is Redirected, where every character goes to standard
// output as one byte and a line end is CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pell {

enum class ConsoleMode { Screen, Redirected };

inline constexpr size_t kLineWidth = 80;

// At the start, once the traps are taken over: note the screen's state (line width, cursor position
// and shape). Clears nothing.
void NoteScreenState();
// At the start, once memory is taken: settle ConsoleMode and whether standard input is the console.
void SettleConsoleMode();
ConsoleMode CurrentConsoleMode();
bool InputIsConsole();

// The three printing operations; each applies the fit rule first.
void PrintLine(std::string_view text);
void PrintText(std::string_view text);
void PrintNumber(float number);
// PrintNumber of a count: the same text, made with whole numbers only (no floating point).
void PrintCount(uint32_t count);
void LineEnd();

// The number text of a single-precision value: sign position, at most 7 significant digits.
std::string FormatSingle(float number);
// FormatSingle of the single-precision value nearest to `count`, computed with whole numbers.
std::string FormatCount(uint32_t count);
// The fit rule: with `used` characters on the line, does an item of `length` start a new line?
bool NeedsLineEndFirst(size_t used, size_t length, size_t line_width);

// Around a command-interpreter call: show the cursor at the console's position; afterwards take
// the position where the interpreter left it, hide the cursor again, and end the line when it
// stands below the text area.
void HandConsoleToInterpreter();
void TakeConsoleBack();

// A line for standard error, apart from the report on standard output: written at once, or held
// when standard error is the console the screen is drawn on, so that no row of the report moves.
void PrintNote(std::string_view line);

// Program end: when the screen was written (or handed to an interpreter), leave the cursor at
// the console's position and show it in its shape from the start; then the notes held until now
// go to standard error. The report itself gets nothing more.
void GiveScreenBack();

// Whether a write to redirected standard output was refused or took fewer bytes than asked
// (a full disk, a closed handle) since the program started: the report did not reach the user.
bool ReportWasLost();

// The error report writes its line ends straight to standard output; the console follows: the
// column goes back to 1 and the row down by one, not below the last row of the text area.
void NoteDirectLineEnd();

}  // namespace pell
