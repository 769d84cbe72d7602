// Places in the program's own code, as DOS names them.
#pragma once

#include <cstdint>
#include <optional>

namespace dos {

// A place in the program's own code, as DOS would name it: the code segment DOS loaded the
// program into and the offset that `return_address` (a return address within the program) has
// in it. Nothing outside DOS, where neither number means anything.
struct CodeAddress {
  uint16_t segment = 0;
  uint16_t offset = 0;
};
std::optional<CodeAddress> CodeAddressOf(const void* return_address);
// The step's own call. The marker call that names a step (its frame `marker_frame`, the frame
// address of the function it called) is followed by the call that carries the step out, made
// from the same function: on DOS every service call after the marker notes the return address
// of the step function's call that is under way, and StepCallAddress answers the last one noted
// since the marker (nothing before the first). Nothing outside DOS.
void WatchStepCall(const void* marker_frame);
std::optional<CodeAddress> StepCallAddress();

}  // namespace dos
