// The move itself: an empty file of every collected name here, then one delete per source file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "failure/error_numbers.h"
#include "mover/run_state.h"
#include "platform/dos/dos_types.h"

namespace pell {

enum class CreateOutcome {
  Done,        // an empty file (or device) of that name stands here
  PassedOver,  // a non-empty file of that name stands here and is left as it is
};

// Why a collected name did not move, as far as the run can tell.
enum class PassReason : uint8_t {
  DataHere,       // a non-empty file of that name stands here and is left as it is
  RefusedName,    // the file-name rules refuse the name: the run ends with their error there
  SourceChanged,  // the source is not the empty file the listing showed in that directory
  NoCopy,         // the copy here is gone, or is no file of its own
  DeleteRefused,  // the interpreter's delete left the source where it was
};

// The error the create step's file-name rules refuse the name with, in the current directory.
std::optional<ErrorNumber> NameRefusal(std::string_view name);

// Makes sure an empty file of the name exists in the current directory; a non-empty one is
// never cut. A failure ends the run.
CreateOutcome CreateEmptyFile(std::string_view name);

// The device information written back for raw mode: bit 5 set, the upper byte cleared.
uint16_t RawModeInfo(uint16_t info);

// The create phase: CreateEmptyFile for every entry, in table order.
void RunCreatePhase(RunState& state);
// The delete phase: one delete command per entry in table order, except for entries passed over in
// the create phase and for sources that are no longer the empty file the listing showed in the
// listed directory; counts the files really moved.
void RunDeletePhase(RunState& state);

}  // namespace pell
