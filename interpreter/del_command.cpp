#include "interpreter/del_command.h"

#include <string>
#include <vector>

#include "interpreter/dos_path.h"
#include "interpreter/find_errors.h"
#include "interpreter/messages.h"
#include "platform/dos/files.h"

namespace interp {
namespace {

// Like DOS's own search for DEL, directories, volume labels, hidden and system files are passed by.
constexpr uint8_t kNeverDeleted =
    dos::kAttrDirectory | dos::kAttrVolume | dos::kAttrHidden | dos::kAttrSystem;

void DeleteMatching(std::string_view path, Output& output) {
  // An empty word (`DEL ""`) names no file; it must not become a search of the directory.
  if (path.empty()) return EmitLine(output, kFileNotFound);
  dos::DosResult<std::vector<dos::FindEntry>> matches =
      dos::FindMatches(path, dos::EntryDates::NotWanted);
  if (!matches) return EmitLine(output, SearchErrorMessage(matches.error()));
  std::string directory(path.substr(0, DirectoryPartLength(path)));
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

void RunDel(const ParsedCommand& command, Output& output) {
  if (!command.switches.empty()) {
    return EmitLine(output, std::string(kInvalidSwitchPrefix) + command.switches.front());
  }
  if (command.words.empty()) return EmitLine(output, kRequiredParameterMissing);
  for (const std::string& path : command.words) DeleteMatching(path, output);
}

}  // namespace interp
