// The three ends of a run: the normal end, a numbered error with its report, a fatal system
// message. None returns.
#pragma once

#include <cstdint>

#include "failure/error_numbers.h"

namespace pell {

[[noreturn]] void RaiseError(ErrorNumber number);
[[noreturn]] void RaiseFatal(FatalMessage message);
// How a run that reached its end went: every collected file moved (an empty directory
// included), or some of them left where they were (a delete refused, a name passed over).
enum class RunOutcome : uint8_t { AllMoved, FilesLeft };
// The normal end. Its exit status: 0 when every collected file moved, 2 when some were left,
// and 1 whatever the outcome when a write of the report did not reach standard output whole.
[[noreturn]] void EndRun(RunOutcome outcome = RunOutcome::AllMoved);

}  // namespace pell
