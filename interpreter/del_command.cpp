#include "interpreter/del_command.h"

#include <string>
#include <string_view>
#include <vector>

#include "interpreter/dos_path.h"
#include "interpreter/find_errors.h"
#include "interpreter/messages.h"
#include "platform/dos/files.h"
#include "platform/dos/search.h"

namespace interp {
namespace {

// Like DOS's own search for DEL, directories, volume labels, hidden and system files are passed by.
constexpr uint8_t kNeverDeleted =
    dos::kAttrDirectory | dos::kAttrVolume | dos::kAttrHidden | dos::kAttrSystem;

constexpr size_t kNamePlaces = 8;
constexpr size_t kExtensionPlaces = 3;
constexpr std::string_view kAllFilesWarning = "All files in directory will be deleted!";
constexpr std::string_view kAreYouSure = "Are you sure (Y/N)?";

// Whether every name fits one part of a pattern, as DOS fills a directory entry's places from
// it: `?` in every place, or `?`s up to a `*`, which fills the rest (what follows a `*` is never
// looked at). More characters than places is no match at all.
bool PartMatchesEveryName(std::string_view part, size_t places) {
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '*') return true;
    if (part[i] != '?' || i == places) return false;
  }
  return part.size() == places;
}

// Whether the search for a DEL word whose last component is `last` needs ".*" after it: a last
// component of wildcards alone with no full stop (`*`, `????????`) is taken as every file, `*.*`,
// as DOS's DEL takes it; the rest is searched as written.
bool TakenAsEveryFile(std::string_view last) {
  bool has_extension = last.find('.') != std::string_view::npos;
  return !has_extension && PartMatchesEveryName(last, kNamePlaces);
}

// `*.*`, `????????.???`, `*.???` and the like: a last component of a pattern that every file
// name of its directory fits.
bool MatchesEveryName(std::string_view last) {
  size_t dot = last.find('.');
  if (dot == std::string_view::npos) return false;
  return PartMatchesEveryName(last.substr(0, dot), kNamePlaces) &&
         PartMatchesEveryName(last.substr(dot + 1), kExtensionPlaces);
}

void DeleteMatching(std::string_view path, Output& output, User& user) {
  // An empty word (`DEL ""`) names no file; it must not become a search of the directory.
  if (path.empty()) return EmitLine(output, kFileNotFound);
  size_t directory_length = DirectoryPartLength(path);
  std::string_view last = path;  // the last component: from here on, cut in place
  last.remove_prefix(directory_length);
  std::string every_file;
  std::string_view pattern = path;
  if (TakenAsEveryFile(last)) {
    every_file = std::string(path) + ".*";
    pattern = every_file;
    last = pattern;
    last.remove_prefix(directory_length);
  }
  // A typed `DEL *.*` empties the directory, files with data included: DOS asks first.
  if (MatchesEveryName(last)) {
    EmitLine(user.console, kAllFilesWarning);
    if (!AskYesNo(user, kAreYouSure)) return;
  }
  dos::DosResult<std::vector<dos::FindEntry>> matches = dos::FindForDelete(pattern);
  if (!matches) return EmitLine(output, SearchErrorMessage(matches.error()));
  bool any_file = false;
  std::string name;  // the directory part and an entry's name, one room for every entry
  for (const dos::FindEntry& entry : matches.value()) {
    if ((entry.attributes & kNeverDeleted) != 0) continue;
    any_file = true;
    // An entry whose name is the word's last component byte for byte (a name written as DOS
    // spells it) is the word itself: its name is not made again.
    bool named_as_written = entry.name == last;
    if (!named_as_written) name.assign(pattern.data(), directory_length).append(entry.name);
    dos::DosResult<void> deleted = dos::Delete(named_as_written ? pattern : name);
    // Read-only files, and every other refusal, are reported; the other files still go.
    if (!deleted) EmitLine(output, kAccessDenied);
  }
  if (!any_file) EmitLine(output, kFileNotFound);
}

}  // namespace

void RunDel(const ParsedCommand& command, Output& output, User& user) {
  if (!command.switches.empty()) {
    return EmitLine(output, std::string(kInvalidSwitchPrefix) + command.switches.front());
  }
  if (command.words.empty()) return EmitLine(output, kRequiredParameterMissing);
  for (const std::string& path : command.words) DeleteMatching(path, output, user);
}

}  // namespace interp
