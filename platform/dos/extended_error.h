// Get extended error information (59h).
#pragma once

#include <cstdint>

namespace dos {

// 59h: what the last failing call reported.
struct ExtendedError {
  uint16_t code = 0;
  uint8_t error_class = 0;
  uint8_t action = 0;
  uint8_t locus = 0;
};
ExtendedError GetExtendedError();
// Records the answer of a failing call for 59h; used by every service of the layer.
void RecordExtendedError(uint16_t code);

}  // namespace dos
