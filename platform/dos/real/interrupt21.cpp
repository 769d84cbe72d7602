// The one way the back-end calls int 21h, and the critical-error step that follows a call.
#include "platform/dos/real/interrupt21.h"

#include <cstring>

#include "platform/dos/extended_error.h"

namespace dos::real {

void Call(Registers& r) {
  NoteStepCall();
  bool carry;
  asm volatile("int $0x21"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di),
                 "=@ccc"(carry)
               :
               : "memory");
  r.carry = carry;
  if (pell_critical_pending == 0) return;  // the usual answer, told without a call
  CriticalError critical;
  if (!TakeCriticalError(critical)) return;
  // DOS was answered Fail; the program's handler decides now what the failure means (its
  // report ends the program, so it normally does not return).
  if (CriticalHandler handler = ProgramCriticalHandler()) (void)handler(critical);
}

DosError ErrorOf(const Registers& r) {
  RecordExtendedError(r.ax);
  return static_cast<DosError>(r.ax);
}

bool HasDos3() {
  return GetVersion().major >= 3;
}

DosResult<uint16_t> AxOrError(Registers& r) {
  Call(r);
  if (r.carry) return ErrorOf(r);
  return r.ax;
}

DosResult<void> NothingOrError(Registers& r) {
  Call(r);
  if (r.carry) return ErrorOf(r);
  return {};
}

DosError Refused(DosError error) {
  RecordExtendedError(static_cast<uint16_t>(error));
  return error;
}

DosText::DosText(std::string_view text, char end)
    : data_(text.size() < kRoom ? room_ : new char[text.size() + 1]) {
  std::memcpy(data_, text.data(), text.size());
  data_[text.size()] = end;
}

}  // namespace dos::real
