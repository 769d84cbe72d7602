// The checks before the first step of a run.
#pragma once

namespace pell {

// Start checks 1 to 8, before the first step of the run.
void RunStartChecks();

}  // namespace pell
