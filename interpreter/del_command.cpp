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

// The search for one DEL word, whose last component is `last`. A last component of wildcards
// alone with no full stop (`*`, `????????`) is taken as every file, `*.*`, as DOS's DEL takes
// it; the rest is searched as written.
std::string SearchPattern(std::string_view path, std::string_view last) {
  bool has_extension = last.find('.') != std::string_view::npos;
  if (!has_extension && PartMatchesEveryName(last, kNamePlaces)) return std::string(path) + ".*";
  return std::string(path);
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
  std::string pattern = SearchPattern(path, path.substr(directory_length));
  // A typed `DEL *.*` empties the directory, files with data included: DOS asks first.
  if (MatchesEveryName(std::string_view(pattern).substr(directory_length))) {
    EmitLine(user.console, kAllFilesWarning);
    if (!AskYesNo(user, kAreYouSure)) return;
  }
  dos::DosResult<std::vector<dos::FindEntry>> matches = dos::FindForDelete(pattern);
  if (!matches) return EmitLine(output, SearchErrorMessage(matches.error()));
  std::string directory(path.substr(0, directory_length));
  bool any_file = false;
  for (const dos::FindEntry& entry : matches.value()) {
    if ((entry.attributes & kNeverDeleted) != 0) continue;
    any_file = true;
    // Read-only files, and every other refusal, are reported; the other files still go.
    if (!dos::Delete(directory + entry.name)) EmitLine(output, kAccessDenied);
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
