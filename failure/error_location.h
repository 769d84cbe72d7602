// Where an error report says the failure happened: the module name and the address of the step.
#pragma once

#include <cstdint>
#include <string_view>

namespace pell {

// Where the failing step was called from, printed as SSSS:OOOO. On DOS the code segment and the
// offset just after the call that entered the step; elsewhere segment 0 and the offset
// (run step << 8) | call within the step, stable from build to build.
struct ErrorLocation {
  uint16_t segment = 0;
  uint16_t offset = 0;
};
constexpr ErrorLocation StepLocation(uint8_t step, uint8_t call = 0) {
  return ErrorLocation{0, static_cast<uint16_t>(step << 8 | call)};
}
// The run sequence names the step it is carrying out; an error report names that place.
void EnterStep(ErrorLocation location);

// The module name field: the program name padded with blanks to 8 characters.
void SetModuleName(std::string_view program_name);

}  // namespace pell
