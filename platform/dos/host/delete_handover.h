// Inside the host DOS only: the file a program hands its interpreter for one delete command.
//
// The program's last look before a delete fixes the directory it listed and the file in it. Its
// EXEC then gives the child two descriptors beyond the standard handles: the directory, held
// open, and a record of the file (its identity, its host name, and the DOS path the command
// will name it by). Our interpreter takes them at its start; when the command's path is that
// one, the delete works on the held directory itself and walks no path, so a directory swapped
// on the way meanwhile cannot redirect it. A foreign interpreter inherits two descriptors it
// never looks at; the environment block and the command text are as they would be without.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos/dos_types.h"
#include "platform/dos/search.h"

namespace dos::host {

// Where the child finds what it is handed: numbers no program opens by itself.
inline constexpr int kHandedRecordFd = 198;
inline constexpr int kHandedDirectoryFd = 199;
// This process's own descriptors stay above them, so that giving them to a child is always a
// copy that clears close-on-exec.
inline constexpr int kFirstOwnDescriptor = 200;

// The program's side: what the next EXEC hands its child, or -1 and -1; taking it ends it.
struct HandOver {
  int record = -1;
  int directory = -1;
};
HandOver TakeHandOver();

// The interpreter's side, at its start: takes what its program handed over, if anything.
void ReceiveHandOver();
// The search and the delete of the handed-over file: nullopt when `path` does not name it, and
// the service goes on as for any other path.
std::optional<DosResult<std::vector<FindEntry>>> HandedOverMatches(std::string_view pattern,
                                                                   EntryDates dates);
std::optional<DosResult<void>> DeleteHandedOver(std::string_view path);

}  // namespace dos::host
