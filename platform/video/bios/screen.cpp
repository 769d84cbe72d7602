// The DOS text screen: characters written straight into the text page of display memory in
// attribute 07h, the cursor placed, shaped and read through the BIOS video services (int 10h).
// The text window is every row but the last: line ends scroll it, and the last row keeps what
// it shows.
#include <cstdint>

#include "platform/dos/devices.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/dos/real/far_memory.h"
#include "platform/video/terminal.h"
#include "runtime/dos16/runtime.h"

namespace video {
namespace {

constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kVideoModeOffset = 0x49;   // byte: the current video mode
constexpr uint16_t kColumnsOffset = 0x4A;     // word: columns of the text mode
constexpr uint16_t kPageStartOffset = 0x4E;   // word: the active page's offset in display memory
constexpr uint16_t kActivePageOffset = 0x62;  // byte: the active page
constexpr uint16_t kLastRowOffset = 0x84;     // byte: rows - 1 (EGA and later; 0 before)
constexpr uint16_t kColourTextSegment = 0xB800;
constexpr uint16_t kMonochromeTextSegment = 0xB000;
constexpr uint8_t kMonochromeMode = 7;
constexpr int kDefaultRows = 25;
constexpr int kDefaultColumns = 80;
constexpr uint8_t kAttribute = 0x07;        // light grey on black
constexpr uint16_t kHiddenCursor = 0x2000;  // start line with bit 5 set: no cursor
constexpr size_t kRowCells = 132;

struct Screen {
  bool known = false;
  uint16_t segment = kColourTextSegment;
  uint16_t page_start = 0;
  uint8_t page = 0;
  int rows = kDefaultRows;
  int columns = kDefaultColumns;
  bool shape_saved = false;
  uint16_t shape = 0;
  bool start_at_home = false;
};

struct Cursor {
  int row = 0;  // 0-based, as the BIOS counts
  int column = 0;
};

uint8_t BiosByte(uint16_t offset) {
  uint8_t value = 0;
  pell_far_copy(dos16::DataSegment(), dos::real::NearOffset(&value), kBiosDataSegment, offset, 1);
  return value;
}

uint16_t BiosWord(uint16_t offset) {
  uint16_t value = 0;
  pell_far_copy(dos16::DataSegment(), dos::real::NearOffset(&value), kBiosDataSegment, offset, 2);
  return value;
}

Screen& TheScreen() {
  static Screen screen;
  if (!screen.known) {
    screen.segment =
        BiosByte(kVideoModeOffset) == kMonochromeMode ? kMonochromeTextSegment : kColourTextSegment;
    screen.page_start = BiosWord(kPageStartOffset);
    screen.page = BiosByte(kActivePageOffset);
    uint16_t columns = BiosWord(kColumnsOffset);
    if (columns > 0 && columns <= kRowCells) screen.columns = columns;
    uint8_t last_row = BiosByte(kLastRowOffset);
    if (last_row > 0) screen.rows = last_row + 1;
    // A screen of another shape than 25 rows of 40 or 80 columns is used from row 1, column 1,
    // with the text window of the usual one: rows 1 to 24.
    bool usual = screen.rows == kDefaultRows &&
                 (screen.columns == kDefaultColumns || screen.columns == kDefaultColumns / 2);
    if (!usual) {
      screen.rows = kDefaultRows;
      screen.start_at_home = true;
    }
    screen.known = true;
  }
  return screen;
}

int LastTextRow() {
  return TheScreen().rows - 2;
}

// Some BIOSes change BP, and on a scroll even DS, SI and DI, in int 10h: every call here keeps
// BP and DS itself and tells the compiler that SI and DI may change.

// int 10h AH=03h read cursor: BH page; DH row, DL column, CX the shape.
void PlaceCursor(Cursor cursor);

Cursor ReadCursor(uint16_t* shape = nullptr) {
  if (TheScreen().start_at_home) {
    TheScreen().start_at_home = false;
    PlaceCursor(Cursor{0, 0});
  }
  uint16_t ax = 0x0300, bx = static_cast<uint16_t>(TheScreen().page << 8), cx, dx;
  asm volatile("pushw %%ds\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpopw %%ds"
               : "+a"(ax), "+b"(bx), "=c"(cx), "=d"(dx)
               :
               : "esi", "edi", "cc");
  if (shape) *shape = cx;
  return Cursor{dx >> 8, dx & 0xFF};
}

// int 10h AH=02h set cursor: BH page, DH row, DL column.
void PlaceCursor(Cursor cursor) {
  uint16_t ax = 0x0200, bx = static_cast<uint16_t>(TheScreen().page << 8);
  uint16_t dx = static_cast<uint16_t>(cursor.row << 8 | cursor.column);
  asm volatile("pushw %%ds\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpopw %%ds"
               : "+a"(ax), "+b"(bx), "+d"(dx)
               :
               : "esi", "edi", "cc");
}

// int 10h AH=01h cursor shape: CH start line, CL end line.
void SetCursorShape(uint16_t shape) {
  uint16_t ax = 0x0100;
  asm volatile("pushw %%ds\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpopw %%ds"
               : "+a"(ax), "+c"(shape)
               :
               : "esi", "edi", "cc");
}

// int 10h AH=06h scroll up: AL rows (0 clears), BH the attribute of new rows, CX top left,
// DX bottom right. Only the text window moves.
void ScrollTextWindow(uint8_t rows) {
  uint16_t ax = static_cast<uint16_t>(0x0600 | rows);
  uint16_t bx = kAttribute << 8;
  uint16_t cx = 0;
  uint16_t dx = static_cast<uint16_t>(LastTextRow() << 8 | (TheScreen().columns - 1));
  asm volatile("pushw %%ds\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpopw %%ds"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
               :
               : "esi", "edi", "cc", "memory");
}

// Below the text window no character is placed: the window scrolls and its last row is used.
Cursor IntoTextWindow(Cursor cursor) {
  if (cursor.row <= LastTextRow()) return cursor;
  ScrollTextWindow(1);
  return Cursor{LastTextRow(), 0};
}

void WriteCells(Cursor at, const uint16_t* cells, size_t count) {
  const Screen& screen = TheScreen();
  uint16_t offset =
      static_cast<uint16_t>(screen.page_start + (at.row * screen.columns + at.column) * 2);
  pell_far_copy(screen.segment, offset, dos16::DataSegment(), dos::real::NearOffset(cells),
                static_cast<uint16_t>(count * 2));
}

bool IsConsole(dos::Handle handle) {
  dos::DosResult<uint16_t> info = dos::GetDeviceInfo(handle);
  return info.ok() && (*info & dos::kInfoIsDevice) != 0 &&
         (*info & (dos::kInfoConsoleInput | dos::kInfoConsoleOutput)) != 0;
}

}  // namespace

bool InputIsTerminal() {
  return IsConsole(dos::kStandardInput);
}
bool OutputIsTerminal() {
  return IsConsole(dos::kStandardOutput);
}

// The console never hands more than a line's worth between line ends; what would pass the
// last column stays in it.
void PutGlyphs(std::string_view bytes) {
  Cursor cursor = IntoTextWindow(ReadCursor());
  uint16_t cells[kRowCells];
  size_t count = 0;
  int columns = TheScreen().columns;
  for (char byte : bytes) {
    if (cursor.column + static_cast<int>(count) >= columns) break;
    cells[count++] = static_cast<uint16_t>(kAttribute << 8 | static_cast<uint8_t>(byte));
  }
  WriteCells(cursor, cells, count);
  cursor.column += static_cast<int>(count);
  if (cursor.column >= columns) cursor.column = columns - 1;
  PlaceCursor(cursor);
}

void NextLine() {
  Cursor cursor = ReadCursor();
  if (cursor.row < LastTextRow()) {
    PlaceCursor(Cursor{cursor.row + 1, 0});
    return;
  }
  ScrollTextWindow(1);
  PlaceCursor(Cursor{LastTextRow(), 0});
}

// 02h display output (DOS 1.0+): DL 07h sounds the bell.
void Bell() {
  dos::DirectConsoleOutput(0x07);
}

void HomeCursor() {
  PlaceCursor(Cursor{0, 0});
}

void ClearScreen() {
  ScrollTextWindow(0);
  HomeCursor();
}

void MoveCursorToColumn(int column) {
  Cursor cursor = ReadCursor();
  int last = TheScreen().columns - 1;
  cursor.column = column < 1 ? 0 : (column - 1 > last ? last : column - 1);
  PlaceCursor(cursor);
}

void MoveCursorUp() {
  Cursor cursor = ReadCursor();
  if (cursor.row > 0) --cursor.row;
  if (cursor.row > LastTextRow()) cursor.row = LastTextRow();
  PlaceCursor(cursor);
}

void MoveCursorDown() {
  Cursor cursor = ReadCursor();
  if (cursor.row < LastTextRow()) ++cursor.row;
  PlaceCursor(cursor);
}

// Every character is placed in attribute 07h already.
void ResetAttribute() {}

// The shape the cursor had before the program first hid it is the one it is shown in.
void HideCursor() {
  Screen& screen = TheScreen();
  if (!screen.shape_saved) {
    (void)ReadCursor(&screen.shape);
    screen.shape_saved = true;
  }
  SetCursorShape(kHiddenCursor);
}

void ShowCursor() {
  Screen& screen = TheScreen();
  if (!screen.shape_saved) return;  // never hidden: it shows as it did
  SetCursorShape(screen.shape);
}

std::optional<CursorPosition> AskCursorPosition(std::chrono::milliseconds) {
  Cursor cursor = ReadCursor();
  return CursorPosition{cursor.row + 1, cursor.column + 1};
}

int LineWidth() {
  return TheScreen().columns == kDefaultColumns / 2 ? kDefaultColumns / 2 : kDefaultColumns;
}

// The console's rows: the text window's.
int ScreenRows() {
  return TheScreen().rows - 1;
}

// int 16h AH=01h key waiting (ZF clear when one is), AH=00h take a key: AL its character.
uint8_t FlushAndReadKey() {
  while (true) {
    uint16_t ax = 0x0100;
    bool none;
    asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none) : : "cc");
    if (none) break;
    ax = 0;
    asm volatile("int $0x16" : "+a"(ax) : : "cc");
  }
  uint16_t ax = 0;
  asm volatile("int $0x16" : "+a"(ax) : : "cc");
  return static_cast<uint8_t>(ax);
}

void CaptureOutput(std::string*) {}

}  // namespace video
