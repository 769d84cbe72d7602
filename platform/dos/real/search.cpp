// Find first and find next on real DOS: 4Eh and 4Fh through the program's own disk transfer
// area.
#include "platform/dos/search.h"

#include <string_view>

#include "platform/dos/ascii.h"
#include "platform/dos/files.h"
#include "platform/dos/real/interrupt21.h"

namespace dos {
namespace {

// 4Eh: directories, hidden and system entries are found besides plain files; the caller filters.
constexpr uint16_t kSearchAttributes = kAttrDirectory | kAttrHidden | kAttrSystem;

// The disk transfer area as 4Eh and 4Fh fill it.
struct [[gnu::packed]] FindArea {
  uint8_t reserved[21];
  uint8_t attributes;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];  // ASCIIZ, "NAME.EXT"
};

// 1Ah set disk transfer area: DS:DX the area.
void SetTransferArea(FindArea& area) {
  real::Registers r;
  r.ax = 0x1A00;
  r.dx = real::Offset(&area);
  real::Call(r);
}

// The characters of a name that DOS keeps as written but for the case of its letters.
bool IsPlainNameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  for (char special : std::string_view("!#$%&'()-@^_`{}~")) {
    if (c == special) return true;
  }
  return false;
}

constexpr size_t kNamePlaces = 8;
constexpr size_t kExtensionPlaces = 3;

// The last component of `pattern` in upper case when it is a plain 8.3 name: a name of one to
// eight plain characters, and an extension of one to three after one full stop. Anything else
// (a wildcard, a trailing full stop or blank, a name DOS would cut, `.` and `..`) is empty. The
// last component starts after the last `\` or `/`, or after a drive "X:" with no separator.
// One pass from the end checks it and writes it upper-cased, from the back of its room.
std::string PlainLastName(std::string_view pattern) {
  constexpr size_t kLongest = kNamePlaces + 1 + kExtensionPlaces;
  char upper[kLongest];
  size_t at = kLongest;  // where the upper-cased component starts in `upper`
  size_t extension_length = 0;
  bool has_dot = false;
  size_t first = pattern.size() >= 2 && pattern[1] == ':' ? 2 : 0;
  for (size_t i = pattern.size(); i > first; --i) {
    char c = pattern[i - 1];
    if (IsPathSeparator(c)) break;
    if (at == 0) return std::string();  // longer than any plain name
    if (c == '.') {
      if (has_dot) return std::string();
      has_dot = true;
      extension_length = kLongest - at;
    } else if (!IsPlainNameCharacter(c)) {
      return std::string();
    }
    upper[--at] = ToUpperAscii(c);
  }
  size_t name_length = kLongest - at - (has_dot ? extension_length + 1 : 0);
  if (name_length == 0 || name_length > kNamePlaces || extension_length > kExtensionPlaces ||
      (has_dot && extension_length == 0)) {
    return std::string();
  }
  return std::string(upper + at, kLongest - at);
}

FindEntry EntryOf(const FindArea& area) {
  FindEntry entry;
  // The name taken in one piece: a character at a time costs a string step for each.
  size_t length = 0;
  while (length < sizeof area.name && area.name[length] != '\0') ++length;
  entry.name.assign(area.name, length);
  entry.attributes = area.attributes;
  entry.size = area.size;
  entry.date = area.date;
  entry.time = area.time;
  return entry;
}

}  // namespace

// 4Eh find first (DOS 2.0+): CX attributes, DS:DX pattern; 4Fh find next: the search goes on
// from the disk transfer area. Entries come in the order of the directory. Every search is taken
// to its end, also for a name without wildcards: DOSBox keeps what a search has read of the
// directory until the search ends, so that searches left open in a large directory take its
// memory without bound.
DosResult<void> ForEachMatch(std::string_view pattern, FindVisitor visit, void* context) {
  FindArea area{};
  SetTransferArea(area);
  const real::DosText name(pattern);
  real::Registers r;
  r.ax = 0x4E00;
  r.cx = kSearchAttributes;
  r.dx = real::Offset(name.data());
  real::Call(r);
  if (r.carry) return real::ErrorOf(r);
  do {
    visit(EntryOf(area), context);
    // What the visit did (a write, another call) leaves the search's state in the area alone;
    // the area is only made current again.
    SetTransferArea(area);
    r = real::Registers{};
    r.ax = 0x4F00;
    real::Call(r);
  } while (!r.carry);
  return {};
}

DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern, EntryDates) {
  std::vector<FindEntry> entries;
  DosResult<void> found = ForEachMatch(
      pattern,
      [](const FindEntry& entry, void* context) {
        static_cast<std::vector<FindEntry>*>(context)->push_back(entry);
      },
      &entries);
  if (!found) return found.error();
  return entries;
}

// A plain 8.3 name that 4300h finds is the one entry a search for it would find, with the same
// attributes, so DEL gets its answer without the search, which under DOSBox reads the whole
// directory for every word. Whatever 4300h refuses (a missing name or path, a device DOS does
// not answer it for) is searched, so that every refusal is the search's own.
DosResult<std::vector<FindEntry>> FindForDelete(std::string_view pattern) {
  std::string name = PlainLastName(pattern);
  if (!name.empty()) {
    DosResult<uint8_t> attributes = GetAttributes(pattern);
    if (attributes) {
      std::vector<FindEntry> entries(1);
      entries[0].name = std::move(name);
      entries[0].attributes = attributes.value();
      return entries;
    }
  }
  return FindMatches(pattern, EntryDates::NotWanted);
}

DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern) {
  return FindMatches(pattern, EntryDates::Wanted);
}

}  // namespace dos
