// The files the program holds open, so that every end can close what a failing step left open.
#include <array>
#include <optional>

#include "failure/ending.h"
#include "failure/failure.h"
#include "platform/dos/files.h"

namespace pell {
namespace {

std::array<std::optional<dos::Handle>, ending::kMaxOpenFiles>& OpenFiles() {
  return ending::State().open_files;
}

}  // namespace

void NoteFileOpened(dos::Handle handle) {
  for (std::optional<dos::Handle>& slot : OpenFiles()) {
    if (slot == handle) return;
  }
  for (std::optional<dos::Handle>& slot : OpenFiles()) {
    if (!slot) {
      slot = handle;
      return;
    }
  }
}

void NoteFileClosed(dos::Handle handle) {
  for (std::optional<dos::Handle>& slot : OpenFiles()) {
    if (slot == handle) slot.reset();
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

}  // namespace ending
}  // namespace pell
