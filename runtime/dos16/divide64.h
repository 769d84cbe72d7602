// 64-bit division by shifting and subtracting: what the division helpers of divide64.cpp do,
// in a form that a host test can hold against the machine's own division.
#pragma once

#include <cstdint>

namespace dos16 {

inline uint64_t DivideUnsigned(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
  if (divisor == 0) {
    // As the hardware does for a zero divisor: the divide-error interrupt.
    volatile uint32_t zero = 0;
    volatile uint32_t trap = 1 / zero;
    (void)trap;
  }
  uint64_t quotient = 0;
  uint64_t rest = 0;
  for (int bit = 63; bit >= 0; --bit) {
    rest = (rest << 1) | ((dividend >> bit) & 1);
    if (rest >= divisor) {
      rest -= divisor;
      quotient |= uint64_t{1} << bit;
    }
  }
  if (remainder) *remainder = rest;
  return quotient;
}

inline uint64_t Magnitude(int64_t value) {
  return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace dos16
