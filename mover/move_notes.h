// What --verbose and --dry-run tell of each collected name: whether it moves, or why not.
#pragma once

#include <optional>
#include <string_view>

#include "mover/create_and_delete.h"
#include "mover/run_state.h"

namespace pell {

// The words for a reason, as both the notes and the dry run give them.
std::string_view PassReasonText(PassReason reason);

// A line on standard error for a name: moved (no reason), or passed over and why.
void WriteMoveNote(std::string_view name, std::optional<PassReason> kept);
// With --verbose, the note of a name.
inline void NoteMove(const RunState& state, std::string_view name, std::optional<PassReason> kept) {
  if (IsVerbose(state.options)) WriteMoveNote(name, kept);
}

// The dry run, once the listing file is removed: what the create and delete phases would do to
// each collected name, as far as it can be told without doing it; ends the run.
[[noreturn]] void EndDryRun(RunState& state);

}  // namespace pell
