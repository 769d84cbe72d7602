// The 64-bit division helpers that g++ calls for 64-bit `/` and `%` on a 32-bit machine, done
// by shifting and subtracting, so that the helpers themselves divide nothing of 64 bits. g++
// calls them as it calls any function of the build, with -mregparm=3 (the dividend in EDX:EAX,
// the divisor on the stack), so they are defined with the build's convention, nothing of their
// own.
#include "runtime/dos16/divide64.h"

#include <cstdint>

using dos16::DivideUnsigned;
using dos16::Magnitude;

extern "C" {

uint64_t __udivmoddi4(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
  return DivideUnsigned(dividend, divisor, remainder);
}

uint64_t __udivdi3(uint64_t dividend, uint64_t divisor) {
  return DivideUnsigned(dividend, divisor, nullptr);
}

uint64_t __umoddi3(uint64_t dividend, uint64_t divisor) {
  uint64_t remainder = 0;
  DivideUnsigned(dividend, divisor, &remainder);
  return remainder;
}

// Signed: the quotient rounds toward zero, the remainder takes the dividend's sign.
int64_t __divdi3(int64_t dividend, int64_t divisor) {
  uint64_t quotient = DivideUnsigned(Magnitude(dividend), Magnitude(divisor), nullptr);
  bool negative = (dividend < 0) != (divisor < 0);
  return static_cast<int64_t>(negative ? uint64_t{0} - quotient : quotient);
}

int64_t __moddi3(int64_t dividend, int64_t divisor) {
  uint64_t remainder = 0;
  DivideUnsigned(Magnitude(dividend), Magnitude(divisor), &remainder);
  return static_cast<int64_t>(dividend < 0 ? uint64_t{0} - remainder : remainder);
}

}  // extern "C"
