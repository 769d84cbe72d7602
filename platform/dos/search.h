// Find first and find next (4Eh, 4Fh): the DOS view of a directory, its entries under their 8.3
// names. Paths as in files.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_types.h"

namespace dos {

// One entry of the DOS view of a directory, as find first / find next (4Eh, 4Fh) report it.
struct FindEntry {
  std::string name;  // 8.3 form in upper case: "EMPTY.TXT", "README"; a full stop only with an extension
  uint8_t attributes = 0;
  uint32_t size = 0;
  uint16_t date = 0;  // DOS packed: (year - 1980) << 9 | month << 5 | day
  uint16_t time = 0;  // DOS packed: hours << 11 | minutes << 5 | seconds / 2
};

// 4Eh/4Fh in one: every entry of the DOS view whose 8.3 name matches the pattern's last
// component (`*` and `?` with their DOS 8.3 meaning), files and directories alike, in byte order
// of the names. The caller filters by attribute. An empty match is NoMoreFiles; a missing
// directory on the way is PathNotFound.
DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern);
// The same search for a caller that never looks at dates and times (DEL): it may leave them 0.
enum class EntryDates : uint8_t { Wanted, NotWanted };
DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern, EntryDates dates);
// What DEL deletes for one of its words: the entries FindMatches(pattern, EntryDates::NotWanted)
// finds, with the same answers. A back-end may answer a plain 8.3 name without wildcards by the
// name's attributes instead of a search (its size is then 0); every other pattern is searched.
DosResult<std::vector<FindEntry>> FindForDelete(std::string_view pattern);

// The same search, each entry handed to `visit` as it is found instead of all gathered first, so
// that listing a directory of any size needs memory for one entry only. The answer is the
// search's start: NoMoreFiles (or FileNotFound) when nothing matched, PathNotFound and the other
// errors before any entry; the entries come in the order FindMatches gives them.
using FindVisitor = void (*)(const FindEntry& entry, void* context);
DosResult<void> ForEachMatch(std::string_view pattern, FindVisitor visit, void* context);

}  // namespace dos
