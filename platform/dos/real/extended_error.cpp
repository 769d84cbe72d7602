// Extended error information on real DOS: 59h, and before DOS 3 the last error the program saw.
#include "platform/dos/extended_error.h"

#include "platform/dos/real/interrupt21.h"

namespace dos {
namespace {

struct LastError {
  uint16_t code = 0;
};

LastError& Last() {
  static LastError last;
  return last;
}

}  // namespace

// 59h extended error (DOS 3.0+): BX 0; AX code, BH class, BL action, CH locus. It changes CL,
// DX, SI, DI, BP, DS and ES, so those are saved around it. Before DOS 3 the code is the last
// error this program saw, without class, action or locus.
ExtendedError GetExtendedError() {
  ExtendedError error;
  if (!real::HasDos3()) {
    error.code = Last().code;
    return error;
  }
  uint16_t ax, bx, cx;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "pushl %%ebp\n\t"
      "int $0x21\n\t"
      "popl %%ebp\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "=a"(ax), "=b"(bx), "=c"(cx)
      : "a"(uint16_t{0x5900}), "b"(uint16_t{0})
      : "edx", "esi", "edi", "memory", "cc");
  error.code = ax;
  error.error_class = static_cast<uint8_t>(bx >> 8);
  error.action = static_cast<uint8_t>(bx);
  error.locus = static_cast<uint8_t>(cx >> 8);
  return error;
}

void RecordExtendedError(uint16_t code) {
  Last().code = code;
}

}  // namespace dos
