// The lines of a DIR listing in the two layouts, as pure functions of the entries.
//
// Plain: name in columns 1-8, a blank, the extension in 10-12, the size right-aligned ending in
// column 22 (or "<DIR>" from column 14), then date and time. NDOS: NAME.EXT left-aligned in
// columns 1-12, the size (or "<DIR>") right-aligned ending in column 21, then date and time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/personality.h"
#include "platform/dos/search.h"

namespace interp {

// The interpreter may not ask the host for the free space, so it reports a fixed figure.
inline constexpr uint64_t kReportedFreeBytes = 1073741824;

// "12-22-26" from DOS's packed date, "12:08p" from its packed time (hours 1-12, a or p).
std::string DosDateText(uint16_t date);
std::string DosTimeText(uint16_t time);

std::string PlainEntryLine(const dos::FindEntry& entry);
std::string NdosEntryLine(const dos::FindEntry& entry);

// The header lines, without line ends. `directory` is the full form ("C:\TMP"); `pattern` the
// last component that was searched ("*.*").
std::string PlainVolumeLine(char drive);
std::string PlainDirectoryLine(std::string_view directory);
std::string NdosVolumeLine(char drive);
std::string NdosDirectoryLine(std::string_view directory, std::string_view pattern);

struct ListingTotals {
  uint64_t files = 0;  // entries that are not directories
  uint64_t directories = 0;
  uint64_t bytes = 0;
};

// Plain counts every entry shown, directories included, as DOS does.
std::string PlainCountLine(const ListingTotals& totals);
std::string PlainFreeLine();
std::string NdosCountLine(const ListingTotals& totals);
std::string NdosFreeLine();

}  // namespace interp
