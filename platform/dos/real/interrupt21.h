// Inside the real-DOS back-end only: how a service reaches int 21h, and what every service
// shares: the error a failing call leaves for 59h, and the critical error that DOS reported
// through int 24h during the call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos_types.h"
#include "platform/dos/machine.h"

// Set by the int 24h entry (interrupt_entries.S) when DOS reported a critical error.
extern "C" volatile uint8_t pell_critical_pending;

namespace dos::real {

// The registers of one int 21h call; DS and ES are the data segment unless a service says
// otherwise. After the call `carry` is the carry flag.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  bool carry = false;
};

// One int 21h call. When DOS entered our int 24h entry during it, the program's critical-error
// handler is run now, after DOS has returned: DOS allows no int 21h call inside int 24h itself.
void Call(Registers& registers);

// Before a service call: notes the return address of the step's own call (see WatchStepCall).
void NoteStepCall();

// The near offset of data in the data segment, as DX, SI or DI take it.
inline uint16_t Offset(const void* data) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(data));
}

// The DOS answer of a call that set the carry flag: AX as the error, recorded for 59h.
DosError ErrorOf(const Registers& registers);
// A refusal the back-end makes itself, without a DOS call: recorded for 59h as DOS records its
// own, and returned.
DosError Refused(DosError error);

// DOS 3.0 or later, which has the services the program needs beyond DOS 2's.
bool HasDos3();
// One call whose answer is AX, or the error when the carry flag is set.
DosResult<uint16_t> AxOrError(Registers& registers);
// One call that answers nothing but success, or the error when the carry flag is set.
DosResult<void> NothingOrError(Registers& registers);

// A text as a DOS service reads it in the data segment: its characters and the byte that ends it,
// a NUL for a path (ASCIIZ; DOS stops at the first NUL), a CR for a line. A text that fits the
// room beside it (every path DOS takes does) is copied there, on the stack, so that a service
// call allocates nothing; a longer one is held in the heap.
class DosText {
 public:
  explicit DosText(std::string_view text, char end = '\0');
  ~DosText() {
    if (data_ != room_) delete[] data_;
  }
  DosText(const DosText&) = delete;
  DosText& operator=(const DosText&) = delete;
  const char* data() const { return data_; }

 private:
  static constexpr size_t kRoom = 160;
  char room_[kRoom];
  char* data_;
};

// The critical error recorded by the int 24h entry, if one came since the last look.
bool TakeCriticalError(CriticalError& error);
// The handler the program entered into vector 24h through HandlerVector, if it is there now.
CriticalHandler ProgramCriticalHandler();

}  // namespace dos::real
