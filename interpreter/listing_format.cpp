#include "interpreter/listing_format.h"

#include "interpreter/text.h"
#include "platform/dos/files.h"

namespace interp {
namespace {

constexpr size_t kPlainNameWidth = 8;
constexpr size_t kPlainExtensionWidth = 3;
constexpr size_t kPlainSizeEnd = 22;        // last column of the size
constexpr size_t kPlainDirMarkColumn = 14;  // first column of "<DIR>"
constexpr size_t kNdosNameWidth = 12;
constexpr size_t kNdosSizeEnd = 21;
constexpr size_t kTimeWidth = 6;
constexpr size_t kPlainCountWidth = 9;
constexpr size_t kPlainNumberWidth = 10;
constexpr size_t kNdosBytesWidth = 11;
constexpr size_t kNdosFreeWidth = 13;
constexpr std::string_view kDirMark = "<DIR>";
constexpr size_t kPlainDirMarkWidth = kPlainSizeEnd - kPlainDirMarkColumn + 1;
constexpr std::string_view kFilesWord = " file(s)";
constexpr int kDosEpochYear = 1980;

bool IsDirectory(const dos::FindEntry& entry) {
  return (entry.attributes & dos::kAttrDirectory) != 0;
}

std::string TwoDigits(unsigned value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string DateAndTime(const dos::FindEntry& entry) {
  return DosDateText(entry.date) + "  " + RightAligned(DosTimeText(entry.time), kTimeWidth);
}

}  // namespace

std::string DosDateText(uint16_t date) {
  unsigned year = kDosEpochYear + (date >> 9);
  unsigned month = (date >> 5) & 0x0F;
  unsigned day = date & 0x1F;
  return TwoDigits(month) + "-" + TwoDigits(day) + "-" + TwoDigits(year % 100);
}

std::string DosTimeText(uint16_t time) {
  unsigned hours = time >> 11;
  unsigned minutes = (time >> 5) & 0x3F;
  unsigned clock_hours = hours % 12 == 0 ? 12 : hours % 12;
  return DecimalText(clock_hours) + ":" + TwoDigits(minutes) + (hours < 12 ? "a" : "p");
}

std::string PlainEntryLine(const dos::FindEntry& entry) {
  std::string_view name = entry.name;
  // "." and ".." (the entries a DOS subdirectory begins with) are names, not extensions.
  size_t dot = name.find_first_not_of('.') == std::string_view::npos ? std::string_view::npos
                                                                     : name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  std::string line =
      LeftAligned(base, kPlainNameWidth) + " " + LeftAligned(extension, kPlainExtensionWidth);
  if (IsDirectory(entry)) {
    line = LeftAligned(line, kPlainDirMarkColumn - 1) + LeftAligned(kDirMark, kPlainDirMarkWidth);
  } else {
    line += RightAligned(DecimalText(entry.size), kPlainSizeEnd - line.size());
  }
  return line + " " + DateAndTime(entry);
}

std::string NdosEntryLine(const dos::FindEntry& entry) {
  std::string line = LeftAligned(entry.name, kNdosNameWidth);
  std::string size = IsDirectory(entry) ? std::string(kDirMark) : DecimalText(entry.size);
  line += RightAligned(size, kNdosSizeEnd - kNdosNameWidth);
  return line + "  " + DateAndTime(entry);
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
  if (line.back() != '\\') line += '\\';
  return line + std::string(pattern);
}

std::string PlainCountLine(const ListingTotals& totals) {
  return RightAligned(DecimalText(totals.files + totals.directories), kPlainCountWidth) +
         std::string(kFilesWord) + RightAligned(DecimalText(totals.bytes), kPlainNumberWidth) +
         " bytes";
}

std::string PlainFreeLine() {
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
