// The files the program holds open, so that every end can close what a failing step left open,
// and the files it made for itself, so that every end can remove them.
#include "failure/open_files.h"

#include <array>
#include <optional>
#include <string>

#include "failure/end_state.h"
#include "platform/dos/directory.h"
#include "platform/dos/files.h"
#include "platform/dos/signal_end.h"

namespace pell {
namespace {

std::array<std::optional<dos::Handle>, ending::kMaxOpenFiles>& OpenFiles() {
  return ending::State().open_files;
}

std::array<std::optional<ending::FileMade>, ending::kMaxFilesMade>& FilesMade() {
  return ending::State().files_made;
}

// Removes the file when its name still means the file that was made; a file that another
// process has put under that name since is not this run's, and stays.
void RemoveIfStillMade(const ending::FileMade& made) {
  dos::ForgetRemovalAtSignal(made.path);
  dos::DosResult<dos::FileIdentity> now = dos::EntryIdentity(made.path);
  if (now && now.value() == made.identity) (void)dos::Delete(made.path);
}

}  // namespace

void NoteFileMade(std::string_view path) {
  dos::DosResult<dos::FileIdentity> identity = dos::EntryIdentity(path);
  // A file that cannot be told from another one later is never removed by an end.
  if (!identity) return;
  for (std::optional<ending::FileMade>& slot : FilesMade()) {
    if (!slot) {
      slot = ending::FileMade{std::string(path), identity.value()};
      dos::RemoveWhenEndedBySignal(path);
      return;
    }
  }
}

void RemoveFileMade(std::string_view path) {
  for (std::optional<ending::FileMade>& slot : FilesMade()) {
    if (!slot || slot->path != path) continue;
    // Forgotten first: a removal that fails and ends the run cannot come back to it.
    ending::FileMade made = std::move(*slot);
    slot.reset();
    RemoveIfStillMade(made);
  }
}

// A handle is in one slot at most: the first free one when it was noted.
void NoteFileOpened(dos::Handle handle) {
  std::optional<dos::Handle>* free_slot = nullptr;
  for (std::optional<dos::Handle>& slot : OpenFiles()) {
    if (slot == handle) return;
    if (!slot && free_slot == nullptr) free_slot = &slot;
  }
  if (free_slot != nullptr) *free_slot = handle;
}

void NoteFileClosed(dos::Handle handle) {
  for (std::optional<dos::Handle>& slot : OpenFiles()) {
    if (slot == handle) {
      slot.reset();
      return;
    }
  }
}

namespace ending {

void CloseOpenFiles() {
  // Each handle is forgotten before its close, so that a close that fails and ends the run
  // again cannot come back to the same file.
  for (std::optional<dos::Handle>& slot : OpenFiles()) {
    if (!slot) continue;
    dos::Handle handle = *slot;
    slot.reset();
    (void)dos::Close(handle);
  }
}

void RemoveFilesMade() {
  for (std::optional<FileMade>& slot : FilesMade()) {
    if (!slot) continue;
    FileMade made = std::move(*slot);
    slot.reset();
    RemoveIfStillMade(made);
  }
}

}  // namespace ending
}  // namespace pell
