// Places in the program's code on real DOS: CS and near offsets, and the return address of the
// step function's call, noted before each int 21h call.
#include "platform/dos/code_address.h"

#include "platform/dos/real/interrupt21.h"
#include "runtime/dos16/runtime.h"

namespace dos {

// The code segment is CS; a near return address is the offset in it.
std::optional<CodeAddress> CodeAddressOf(const void* return_address) {
  return CodeAddress{dos16::CodeSegment(),
                     static_cast<uint16_t>(reinterpret_cast<uintptr_t>(return_address))};
}

namespace {

// Where the marker call pushed its return address, and the return address of the step's own
// call seen there since (0: none yet).
struct StepWatch {
  const uint32_t* marker_slot = nullptr;
  uint16_t step_return = 0;
};
StepWatch& Watch() {
  static StepWatch watch;
  return watch;
}

// The arguments a call pushes lie where the marker's return address was; the step's return
// address lies below them.
constexpr int kPushedArgumentWords = 8;
constexpr uint8_t kOperandSize = 0x66;
constexpr uint8_t kCallRelative = 0xE8;
constexpr uint8_t kCallIndirect = 0xFF;
constexpr uint8_t kCallRegisterMask = 0xF8;
constexpr uint8_t kCallRegister = 0xD0;
constexpr uint16_t kCallRelativeBytes = 6;
constexpr uint16_t kCallRegisterBytes = 3;

uint8_t CodeByte(uint16_t offset) {
  uint8_t byte;
  asm volatile("movb %%cs:(%%bx), %0" : "=q"(byte) : "b"(offset));
  return byte;
}

// Whether `word` is a return address of the program: a near call's (`calll` with a 32-bit
// displacement or through a register) ends just before it.
bool IsReturnAddress(uint32_t word) {
  if (word > UINT16_MAX) return false;
  auto offset = static_cast<uint16_t>(word);
  if (offset >= kCallRelativeBytes && CodeByte(offset - kCallRelativeBytes) == kOperandSize &&
      CodeByte(offset - kCallRelativeBytes + 1) == kCallRelative) {
    return true;
  }
  return offset >= kCallRegisterBytes && CodeByte(offset - kCallRegisterBytes) == kOperandSize &&
         CodeByte(offset - kCallRegisterBytes + 1) == kCallIndirect &&
         (CodeByte(offset - 1) & kCallRegisterMask) == kCallRegister;
}

}  // namespace

// The marker's frame holds the saved frame pointer, then the marker's return address.
void WatchStepCall(const void* marker_frame) {
  Watch() = StepWatch{static_cast<const uint32_t*>(marker_frame) + 1, 0};
}

std::optional<CodeAddress> StepCallAddress() {
  if (Watch().step_return == 0) return std::nullopt;
  return CodeAddress{dos16::CodeSegment(), Watch().step_return};
}

namespace real {

// Only while the step function's call is under way, that is while the stack reaches below the
// slot; the highest return address there is that call's.
void NoteStepCall() {
  StepWatch& watch = Watch();
  if (watch.marker_slot == nullptr) return;
  const uint32_t here = 0;
  auto lowest = reinterpret_cast<uintptr_t>(&here);
  for (int word = 0; word < kPushedArgumentWords; ++word) {
    const uint32_t* slot = watch.marker_slot - word;
    if (reinterpret_cast<uintptr_t>(slot) <= lowest) return;
    if (IsReturnAddress(*slot)) {
      watch.step_return = static_cast<uint16_t>(*slot);
      return;
    }
  }
}

}  // namespace real

}  // namespace dos
