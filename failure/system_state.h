// Around a command-interpreter call: what the start checks took over is given back to DOS for
// the call, and taken again after it.
#pragma once

namespace pell {

// Vectors, Ctrl-Break flag: give back what the start checks took over, and take it again.
void GiveBackVectorsAndBreakFlag();
void TakeVectorsAndBreakFlagAgain();

}  // namespace pell
