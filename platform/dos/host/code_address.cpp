// The host DOS runs no code of the program in a DOS segment: there is no DOS address to name.
#include "platform/dos/code_address.h"

namespace dos {

std::optional<CodeAddress> CodeAddressOf(const void*) {
  return std::nullopt;
}

void WatchStepCall(const void*) {}

std::optional<CodeAddress> StepCallAddress() {
  return std::nullopt;
}

}  // namespace dos
