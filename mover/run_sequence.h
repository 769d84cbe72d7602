// The run from its first step to its end, shared by both deliverables.
#pragma once

#include "mover/run_state.h"

namespace pell {

// The numbered steps, top to bottom; ends the run through EndRun.
[[noreturn]] void RunSequence(RunState& state);

// An entry point's whole work after the process is set up: the module name, the start checks
// and the run sequence.
[[noreturn]] void RunProgram(Deliverable deliverable, RunOptions options = {});

}  // namespace pell
