// The DOS view of a host directory: what a listing or a wildcard search sees of it.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <map>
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

// Every visible host entry of a directory, keyed by its DOS name. An entry with a twin that
// differs only in case is no DOS name at all: neither twin is listed.
std::map<std::string, FindEntry> ViewOf(const std::string& directory, EntryDates dates,
                                        DosError& error) {
  std::map<std::string, FindEntry> view;
  std::map<std::string, unsigned> spellings;  // upper-cased host name -> how many entries
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) {
    error = DosError::PathNotFound;
    return view;
  }
  while (const dirent* entry = readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string key = host::UpperAscii(name);
    if (++spellings[key] > 1) {
      view.erase(key);
      continue;
    }
    if (!host::IsVisibleName(name)) continue;
    struct stat status;
    // A dangling link is invisible, like everything that is no file or directory.
    if (fstatat(dirfd(stream), entry->d_name, &status, 0) != 0 || !host::IsDosKind(status)) {
      continue;
    }
    view[key] = EntryFor(key, status, dates);
  }
  closedir(stream);
  return view;
}

DosResult<std::vector<FindEntry>> WildcardMatches(const std::string& directory,
                                                  const host::FcbName& pattern, EntryDates dates) {
  DosError error = DosError::None;
  std::map<std::string, FindEntry> view = ViewOf(directory, dates, error);
  if (error != DosError::None) return error;
  std::vector<FindEntry> matches;
  for (auto& [name, entry] : view) {
    if (host::MatchesPattern(pattern, name)) matches.push_back(std::move(entry));
  }
  return matches;
}

// A name without wildcards is looked up directly: its cost does not grow with the directory.
std::vector<FindEntry> SingleMatch(const host::ResolvedPath& directory, const Pattern& split,
                                   EntryDates dates) {
  host::ComponentMatch match =
      host::MatchComponent(directory.host_path, directory.status, split.written);
  if (match.kind != host::ComponentMatch::Kind::Found || !host::IsVisibleName(match.host_name)) {
    return {};
  }
  return {EntryFor(split.last, match.status, dates)};
}

// One host entry's name and the DOS name it would have, as gathered for a search.
struct Spelling {
  std::string dos_name;  // upper case
  std::string host_name;
};

// The visible entries that match, in byte order of their DOS names, each looked at only when it
// is handed on. An entry with a twin that differs only in case is no DOS name: neither is.
DosError VisitWildcardMatches(const std::string& directory, const host::FcbName& pattern,
                              FindVisitor visit, void* context, bool& any) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return DosError::PathNotFound;
  std::vector<Spelling> names;
  while (const dirent* entry = readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.push_back({host::UpperAscii(name), std::string(name)});
  }
  std::sort(names.begin(), names.end(),
            [](const Spelling& a, const Spelling& b) { return a.dos_name < b.dos_name; });
  for (size_t i = 0; i < names.size(); ++i) {
    const Spelling& name = names[i];
    bool twin = (i > 0 && names[i - 1].dos_name == name.dos_name) ||
                (i + 1 < names.size() && names[i + 1].dos_name == name.dos_name);
    if (twin || !host::IsVisibleName(name.host_name)) continue;
    if (!host::MatchesPattern(pattern, name.dos_name)) continue;
    struct stat status;
    // A dangling link is invisible, like everything that is no file or directory.
    if (fstatat(dirfd(stream), name.host_name.c_str(), &status, 0) != 0 ||
        !host::IsDosKind(status)) {
      continue;
    }
    any = true;
    visit(EntryFor(name.dos_name, status, EntryDates::Wanted), context);
  }
  closedir(stream);
  return DosError::None;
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

DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern) {
  return FindMatches(pattern, EntryDates::Wanted);
}

namespace {

// What every search begins with: the directory it searches, or its answer when that is settled
// before any entry is looked at.
// The caller has asked the scripted DOS first.
DosResult<host::ResolvedPath> SearchedDirectory(std::string_view pattern, const Pattern& split) {
  if (pattern.find('\0') != std::string_view::npos) return host::Fail(DosError::PathNotFound);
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
  return directory;
}

}  // namespace

DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern, EntryDates dates) {
  if (auto scripted = host::ScriptedFailure(script::Service::FindMatches, pattern)) {
    return *scripted;
  }
  // The file of a delete command that the program handed over walks no path.
  if (auto handed = host::HandedOverMatches(pattern, dates)) return *handed;
  Pattern split = SplitPattern(pattern);
  DosResult<host::ResolvedPath> directory = SearchedDirectory(pattern, split);
  if (!directory) return directory.error();
  std::vector<FindEntry> matches;
  if (host::HasWildcards(split.last)) {
    std::optional<host::FcbName> fcb = host::PatternForm(split.last);
    if (!fcb) return host::Fail(DosError::NoMoreFiles);
    DosResult<std::vector<FindEntry>> found = WildcardMatches(directory->host_path, *fcb, dates);
    if (!found) return host::Fail(found.error());
    matches = std::move(found).value();
  } else if (host::IsValidDosName(split.last)) {
    matches = SingleMatch(*directory, split, dates);
  }
  if (matches.empty()) return host::Fail(DosError::NoMoreFiles);
  return matches;
}

namespace host {

DosResult<void> ForEachViewMatch(std::string_view pattern, FindVisitor visit, void* context) {
  Pattern split = SplitPattern(pattern);
  std::optional<FcbName> fcb = HasWildcards(split.last) ? PatternForm(split.last) : std::nullopt;
  if (!fcb) {
    // One name, or a pattern that matches nothing: one entry at most.
    DosResult<std::vector<FindEntry>> found = FindMatches(pattern, EntryDates::Wanted);
    if (!found) return found.error();
    for (const FindEntry& entry : found.value()) visit(entry, context);
    return {};
  }
  if (auto scripted = ScriptedFailure(script::Service::FindMatches, pattern)) return *scripted;
  DosResult<ResolvedPath> directory = SearchedDirectory(pattern, split);
  if (!directory) return directory.error();
  bool any = false;
  DosError error = VisitWildcardMatches(directory->host_path, *fcb, visit, context, any);
  if (error != DosError::None) return Fail(error);
  if (!any) return Fail(DosError::NoMoreFiles);
  return {};
}

}  // namespace host

}  // namespace dos
