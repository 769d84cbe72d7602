// The DOS view of a host directory: what a listing or a wildcard search sees of it.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

#include "platform/dos/host/delete_handover.h"
#include "platform/dos/host/file_host.h"
#include "platform/dos/host/names.h"

namespace dos {
namespace {

using host::DeviceKind;

constexpr int kFirstDosYear = 1980;
constexpr int kLastDosYear = 2107;  // seven bits of years after 1980

constexpr uint16_t PackDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - kFirstDosYear) << 9 | month << 5 | day);
}
constexpr uint16_t PackTime(int hours, int minutes, int seconds) {
  return static_cast<uint16_t>(hours << 11 | minutes << 5 | seconds / 2);
}

// A host time outside what a directory entry holds shows as the nearest one DOS knows.
uint16_t PackedDate(const std::tm& local) {
  int year = local.tm_year + 1900;
  if (year < kFirstDosYear) return PackDate(kFirstDosYear, 1, 1);
  if (year > kLastDosYear) return PackDate(kLastDosYear, 12, 31);
  return PackDate(year, local.tm_mon + 1, local.tm_mday);
}

uint16_t PackedTime(const std::tm& local) {
  int year = local.tm_year + 1900;
  if (year < kFirstDosYear) return PackTime(0, 0, 0);
  if (year > kLastDosYear) return PackTime(23, 59, 58);
  return PackTime(local.tm_hour, local.tm_min, local.tm_sec);
}

FindEntry EntryFor(std::string name, const struct stat& status, EntryDates dates) {
  FindEntry entry;
  entry.name = std::move(name);
  entry.attributes = host::AttributesOf(status);
  entry.size = host::EntrySize(status);
  if (dates == EntryDates::NotWanted) return entry;
  std::tm local{};
  time_t mtime = status.st_mtime;
  if (localtime_r(&mtime, &local) != nullptr) {
    entry.date = PackedDate(local);
    entry.time = PackedTime(local);
  }
  return entry;
}

struct Pattern {
  std::string directory;  // the DOS path of the directory, as written
  std::string last;       // the last component, upper case, in 8.3 normal form
  std::string written;    // the last component as written, padding and all
};

// The directory keeps its trailing separator, so that "\X" searches the root and "C:X" the
// current directory; the resolver needs no final component for a directory.
Pattern SplitPattern(std::string_view pattern) {
  size_t drive_end = pattern.size() >= 2 && pattern[1] == ':' ? 2 : 0;
  size_t separator = pattern.find_last_of("\\/");
  size_t last_start =
      separator == std::string_view::npos || separator < drive_end ? drive_end : separator + 1;
  Pattern split;
  split.directory = std::string(pattern.substr(0, last_start));
  split.written = std::string(pattern.substr(last_start));
  split.last = host::UpperAscii(host::NormalForm(split.written));
  return split;
}

// One entry of a directory's DOS view in a fixed size, so that a directory of any size costs
// 24 bytes a matching name: its DOS name, NUL-padded so that the byte order of the records is
// that of the names, and the facts a listing shows, read with the directory and before anything
// is written (a listing redirected into the directory it lists shows its file as it was then).
struct ViewRecord {
  char name[host::kNameLength + 1 + host::kExtensionLength];
  uint32_t size;
  uint16_t date;
  uint16_t time;
  uint8_t attributes;
  bool listed;  // false: no file or directory, kept only to hide its twin
};
static_assert(sizeof(ViewRecord) == 24);

// `dos_name` is the host name in upper case, a valid DOS name: it fits.
ViewRecord RecordFor(const char* host_name, std::string_view dos_name, int directory,
                     EntryDates dates) {
  ViewRecord record{};
  dos_name.copy(record.name, sizeof record.name);
  struct stat status;
  // A dangling link is invisible, like everything that is no file or directory.
  record.listed = fstatat(directory, host_name, &status, 0) == 0 && host::IsDosKind(status);
  if (!record.listed) return record;
  FindEntry facts = EntryFor(std::string(), status, dates);
  record.size = facts.size;
  record.date = facts.date;
  record.time = facts.time;
  record.attributes = facts.attributes;
  return record;
}

bool NameBefore(const ViewRecord& left, const ViewRecord& right) {
  return std::memcmp(left.name, right.name, sizeof left.name) < 0;
}

bool SameName(const ViewRecord& left, const ViewRecord& right) {
  return std::memcmp(left.name, right.name, sizeof left.name) == 0;
}

// The entries of a directory whose DOS names match the pattern, in byte order of the names. An
// entry with a twin that differs only in case is no DOS name at all: neither twin is listed.
// Twins fold to the same name, so they match or miss the pattern together, and whether a host
// name is visible depends on its folded form alone: only visible matching names are held. They
// are held in pieces of a fixed size: growing never holds the records twice, as a contiguous
// array that moves to a larger place would, for a moment, at every doubling.
using View = std::deque<ViewRecord>;

View ViewOf(const std::string& directory, const host::FcbName& pattern, EntryDates dates,
            DosError& error) {
  View view;
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) {
    error = DosError::PathNotFound;
    return view;
  }
  while (const dirent* entry = readdir(stream)) {
    std::string_view name = entry->d_name;
    if (!host::IsVisibleName(name)) continue;
    std::string key = host::UpperAscii(name);
    if (!host::MatchesPattern(pattern, key)) continue;
    view.push_back(RecordFor(entry->d_name, key, dirfd(stream), dates));
  }
  closedir(stream);
  std::sort(view.begin(), view.end(), NameBefore);
  // Each run of one name is kept only when it is one listed entry.
  auto kept = view.begin();
  for (auto run = view.begin(); run != view.end();) {
    auto run_end = std::find_if_not(run, view.end(),
                                    [&](const ViewRecord& other) { return SameName(*run, other); });
    if (run_end - run == 1 && run->listed) *kept++ = *run;
    run = run_end;
  }
  view.erase(kept, view.end());
  return view;
}

FindEntry EntryOf(const ViewRecord& record) {
  FindEntry entry;
  entry.name.assign(record.name, strnlen(record.name, sizeof record.name));
  entry.attributes = record.attributes;
  entry.size = record.size;
  entry.date = record.date;
  entry.time = record.time;
  return entry;
}

// A name without wildcards is looked up directly: its cost does not grow with the directory.
std::optional<FindEntry> SingleMatch(const host::ResolvedPath& directory, const Pattern& split,
                                     EntryDates dates) {
  host::ComponentMatch match = host::MatchComponent(directory.host_path, directory.status,
                                                    split.written);
  if (match.kind != host::ComponentMatch::Kind::Found || !host::IsVisibleName(match.host_name)) {
    return std::nullopt;
  }
  return EntryFor(split.last, match.status, dates);
}

}  // namespace

namespace host {

bool IsDosKind(const struct stat& status) {
  return S_ISREG(status.st_mode) || S_ISDIR(status.st_mode);
}

// A size that does not fit a directory entry shows as the largest one, never as its low
// 32 bits: a 4 GiB file must not look empty.
uint32_t EntrySize(const struct stat& status) {
  if (S_ISDIR(status.st_mode) || status.st_size < 0) return 0;
  constexpr auto kLargest = std::numeric_limits<uint32_t>::max();
  return status.st_size > static_cast<off_t>(kLargest) ? kLargest
                                                       : static_cast<uint32_t>(status.st_size);
}

uint8_t AttributesOf(const struct stat& status) {
  uint8_t attributes = S_ISDIR(status.st_mode) ? kAttrDirectory : kAttrArchive;
  if ((status.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  return attributes;
}

}  // namespace host

namespace {

// The search of both FindMatches and ForEachMatch: each match handed to `visit` in byte order
// of the names; NoMoreFiles when nothing matched.
DosResult<void> SearchView(std::string_view pattern, EntryDates dates, FindVisitor visit,
                           void* context) {
  if (pattern.find('\0') != std::string_view::npos) return host::Fail(DosError::PathNotFound);
  // The file of a delete command that the program handed over walks no path.
  if (auto handed = host::HandedOverMatches(pattern, dates)) {
    if (!*handed) return handed->error();
    for (const FindEntry& entry : handed->value()) visit(entry, context);
    return {};
  }
  Pattern split = SplitPattern(pattern);
  DosResult<host::ResolvedPath> directory = host::Resolve(split.directory);
  if (!directory && directory.error() == DosError::FileNotFound) {
    return host::Fail(DosError::PathNotFound);  // a wildcard in a directory's name
  }
  if (!directory) return host::Fail(directory.error());
  if (!directory->exists || !directory->is_directory) return host::Fail(DosError::PathNotFound);
  // Devices are never listed, and "." and ".." are not entries of the view.
  if (split.last.empty() || split.last == "." || split.last == ".." ||
      host::DeviceForName(split.last) != DeviceKind::None) {
    return host::Fail(DosError::NoMoreFiles);
  }
  if (host::HasWildcards(split.last)) {
    std::optional<host::FcbName> fcb = host::PatternForm(split.last);
    if (!fcb) return host::Fail(DosError::NoMoreFiles);
    DosError error = DosError::None;
    View view = ViewOf(directory->host_path, *fcb, dates, error);
    if (error != DosError::None) return host::Fail(error);
    if (view.empty()) return host::Fail(DosError::NoMoreFiles);
    for (const ViewRecord& record : view) visit(EntryOf(record), context);
    return {};
  }
  std::optional<FindEntry> match;
  if (host::IsValidDosName(split.last)) match = SingleMatch(*directory, split, dates);
  if (!match) return host::Fail(DosError::NoMoreFiles);
  visit(*match, context);
  return {};
}

}  // namespace

DosResult<std::vector<FindEntry>> host::FindMatches(std::string_view pattern) {
  return host::FindMatches(pattern, EntryDates::Wanted);
}

DosResult<std::vector<FindEntry>> host::FindMatches(std::string_view pattern, EntryDates dates) {
  std::vector<FindEntry> matches;
  DosResult<void> found = SearchView(
      pattern, dates,
      [](const FindEntry& entry, void* context) {
        static_cast<std::vector<FindEntry>*>(context)->push_back(entry);
      },
      &matches);
  if (!found) return found.error();
  return matches;
}

// The host's search for a name without wildcards already looks the name up directly, and it
// answers the handed-over file of a delete command as the delete does.
DosResult<std::vector<FindEntry>> host::FindForDelete(std::string_view pattern) {
  return host::FindMatches(pattern, EntryDates::NotWanted);
}

// Each entry is made from its record as it is handed out: the listing of a directory of any
// size holds its records and one entry.
DosResult<void> host::ForEachMatch(std::string_view pattern, FindVisitor visit, void* context) {
  return SearchView(pattern, EntryDates::Wanted, visit, context);
}

}  // namespace dos
