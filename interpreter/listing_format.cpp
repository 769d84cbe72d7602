/*
 * Lays out directory entries and totals by column. Entry lines grow in an EntryLine, whose length
 * doubles as the current column, so the Put helpers pad from wherever the line stands and must be
 * called in left-to-right order. Header, count and free-space lines are joined from ordinary
 * strings instead.
 */
#include "interpreter/listing_format.h"

#include "interpreter/text.h"
#include "platform/dos/files.h"
#include "platform/dos/search.h"

namespace interp {
namespace {

constexpr size_t kPlainNameWidth = 8;
constexpr size_t kPlainExtensionWidth = 3;
constexpr size_t kPlainSizeEnd = 22;        // last column of the size
constexpr size_t kPlainDirMarkColumn = 14;  // first column of "<DIR>"
constexpr size_t kNdosNameWidth = 12;
constexpr size_t kNdosSizeEnd = 21;
constexpr size_t kPlainCountWidth = 9;
constexpr size_t kPlainNumberWidth = 10;
constexpr size_t kNdosBytesWidth = 11;
constexpr size_t kNdosFreeWidth = 13;
constexpr std::string_view kDirMark = "<DIR>";
// 22 - 14 + 1 = 9: "<DIR>" and four blanks fill the line to the column where a size ends, so the
// date starts in the same place for both.
constexpr size_t kPlainDirMarkWidth = kPlainSizeEnd - kPlainDirMarkColumn + 1;
constexpr std::string_view kFilesWord = " file(s)";
constexpr int kDosEpochYear = 1980;

bool IsDirectory(const dos::FindEntry& entry) {
  return (entry.attributes & dos::kAttrDirectory) != 0;
}

// An entry line under way, written into a buffer of its own a column at a time: under an
// emulator every string made and joined costs a moment, for each entry of a listing. The room is
// half again the longest line an 8.3 entry makes; text beyond it would be cut.
constexpr size_t kEntryLineRoom = 64;
constexpr size_t kLongestSizeText = 10;  // 4294967295
constexpr unsigned kDecimalBase = 10;

class EntryLine {
 public:
  void Put(char c) {
    if (size_ < sizeof text_) text_[size_++] = c;
  }
  void Put(std::string_view text) {
    for (char c : text) Put(c);
  }
  // Does nothing when the line is already that long. The column must lie within kEntryLineRoom,
  // because the loop relies on Put to advance size_.
  void PadTo(size_t column) {
    while (size_ < column) Put(' ');
  }
  size_t size() const { return size_; }
  std::string Text() const { return std::string(text_, size_); }

 private:
  // Left uninitialised: only the first size_ characters are text.
  char text_[kEntryLineRoom];
  size_t size_ = 0;
};

void PutLeft(EntryLine& line, std::string_view text, size_t width) {
  // Taken before the text goes in. A text wider than the field is kept whole and gets no padding.
  size_t end = line.size() + width;
  line.Put(text);
  line.PadTo(end);
}

void PutRight(EntryLine& line, std::string_view text, size_t width) {
  // The test keeps the unsigned subtraction from wrapping when the text is wider than its field.
  if (text.size() < width) line.PadTo(line.size() + width - text.size());
  line.Put(text);
}

void PutDecimal(EntryLine& line, uint32_t number, size_t width) {
  char digits[kLongestSizeText];
  size_t first = kLongestSizeText;
  // Digits come lowest first, so the buffer fills from its end: 305 leaves first at 7. The body
  // runs once even for zero, which gives "0".
  do {
    digits[--first] = static_cast<char>('0' + number % kDecimalBase);
    number /= kDecimalBase;
  } while (number != 0);
  PutRight(line, std::string_view(digits + first, kLongestSizeText - first), width);
}

void PutTwoDigits(EntryLine& line, unsigned value) {
  line.Put(static_cast<char>('0' + value / kDecimalBase % kDecimalBase));
  line.Put(static_cast<char>('0' + value % kDecimalBase));
}

void PutDate(EntryLine& line, uint16_t date) {
  // The packed date holds years since 1980 in the top seven bits, then four bits of month and five
  // of day: 0x5D96 gives 46, 12 and 22, shown as 12-22-26.
  unsigned year = kDosEpochYear + (date >> 9);
  unsigned month = (date >> 5) & 0x0F;
  unsigned day = date & 0x1F;
  PutTwoDigits(line, month);
  line.Put('-');
  PutTwoDigits(line, day);
  line.Put('-');
  PutTwoDigits(line, year % 100);
}

// "12:08p", " 1:59p": six columns, the hour right-aligned.
void PutTime(EntryLine& line, uint16_t time) {
  // Hours are the top five bits and minutes the next six; the seconds below them are not shown.
  // 0x6100 gives 12 and 8, shown as 12:08p.
  unsigned hours = time >> 11;
  unsigned minutes = (time >> 5) & 0x3F;
  // Hours 0 and 12 both show as 12; the letter at the end tells midnight (a) from noon (p).
  unsigned clock_hours = hours % 12 == 0 ? 12 : hours % 12;
  line.Put(clock_hours >= kDecimalBase ? '1' : ' ');
  line.Put(static_cast<char>('0' + clock_hours % kDecimalBase));
  line.Put(':');
  PutTwoDigits(line, minutes);
  line.Put(hours < 12 ? 'a' : 'p');
}

void PutDateAndTime(EntryLine& line, const dos::FindEntry& entry) {
  PutDate(line, entry.date);
  line.Put("  ");
  PutTime(line, entry.time);
}

}  // namespace

std::string DosDateText(uint16_t date) {
  EntryLine text;
  PutDate(text, date);
  return text.Text();
}

std::string DosTimeText(uint16_t time) {
  EntryLine text;
  PutTime(text, time);
  std::string aligned = text.Text();
  // Outside a listing the hour needs no alignment: " 1:59p" becomes "1:59p".
  return aligned[0] == ' ' ? aligned.substr(1) : aligned;
}

std::string PlainEntryLine(const dos::FindEntry& entry) {
  std::string_view name = entry.name;
  // "." and ".." (the entries a DOS subdirectory begins with) are names, not extensions.
  size_t dot = name.find_first_not_of('.') == std::string_view::npos ? std::string_view::npos
                                                                     : name.find('.');
  // With no dot to split at, npos makes this the whole name.
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  EntryLine line;
  PutLeft(line, base, kPlainNameWidth);
  line.Put(' ');
  PutLeft(line, extension, kPlainExtensionWidth);
  if (IsDirectory(entry)) {
    // Name, blank and extension fill 12 columns; one more blank puts the mark in column 14.
    line.PadTo(kPlainDirMarkColumn - 1);
    PutLeft(line, kDirMark, kPlainDirMarkWidth);
  } else {
    // After an 8.3 name 10 columns remain, just enough for the largest 32-bit size.
    PutDecimal(line, entry.size, kPlainSizeEnd - line.size());
  }
  line.Put(' ');
  PutDateAndTime(line, entry);
  return line.Text();
}

std::string NdosEntryLine(const dos::FindEntry& entry) {
  EntryLine line;
  PutLeft(line, entry.name, kNdosNameWidth);
  if (IsDirectory(entry)) {
    PutRight(line, kDirMark, kNdosSizeEnd - kNdosNameWidth);
  } else {
    PutDecimal(line, entry.size, kNdosSizeEnd - kNdosNameWidth);
  }
  line.Put("  ");
  PutDateAndTime(line, entry);
  return line.Text();
}

std::string PlainVolumeLine(char drive) {
  return std::string(" Volume in drive ") + drive + " has no label";
}

std::string PlainDirectoryLine(std::string_view directory) {
  return " Directory of " + std::string(directory);
}

std::string NdosVolumeLine(char drive) {
  return std::string(" Volume in drive ") + drive + " is unlabeled";
}

std::string NdosDirectoryLine(std::string_view directory, std::string_view pattern) {
  std::string line = " Directory of  " + std::string(directory);
  // A root such as "C:\" already ends in a backslash; "C:\TMP" gets one before the pattern.
  if (line.back() != '\\') line += '\\';
  return line + std::string(pattern);
}

std::string PlainCountLine(const ListingTotals& totals) {
  return RightAligned(DecimalText(totals.files + totals.directories), kPlainCountWidth) +
         std::string(kFilesWord) + RightAligned(DecimalText(totals.bytes), kPlainNumberWidth) +
         " bytes";
}

std::string PlainFreeLine() {
  // Blanks as wide as the count and " file(s)" (9 + 8) put the free figure right under the byte
  // total of PlainCountLine.
  return std::string(kPlainCountWidth + kFilesWord.size(), ' ') +
         RightAligned(DecimalText(kReportedFreeBytes), kPlainNumberWidth) + " bytes free";
}

std::string NdosCountLine(const ListingTotals& totals) {
  return RightAligned(DecimalText(totals.bytes), kNdosBytesWidth) + " bytes in " +
         DecimalText(totals.files) + " files and " + DecimalText(totals.directories) + " dirs";
}

std::string NdosFreeLine() {
  return RightAligned(DecimalText(kReportedFreeBytes), kNdosFreeWidth) + " bytes free";
}

}  // namespace interp
