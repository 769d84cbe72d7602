// The checks before the first step of a run.
#pragma once

namespace pell {

// The start checks, before the first step of the run, in their order: the version (DOS 1 ends
// at once, before 2.10 is fatal), the vectors the program takes over, the screen's state, all
// memory, the console mode and the Ctrl-Break flag.
void RunStartChecks();

}  // namespace pell
