// The program's own process on real DOS: the PSP's command tail and the end.
#include "platform/dos/process.h"

#include "platform/dos/real/far_memory.h"
#include "runtime/dos16/runtime.h"

namespace dos {
namespace {

constexpr uint16_t kTailOffset = 0x80;  // PSP: count byte, then the tail
constexpr uint16_t kTailBytes = 128;
constexpr char kTailEnd = '\r';

// The PSP's count byte and tail, copied whole at the start, with the carriage return written
// after the bytes counted. Not zeroed with the other data (its bytes are written before they
// are read), and no string: a one-command run of the interpreter pays for neither.
[[gnu::section(".noinit.command_tail")]] char tail_bytes[kTailBytes];
uint8_t tail_length = 0;  // with the carriage return; 0 until the process has started

}  // namespace

// DOS has set the process up already; the PSP's tail is copied into the data segment, where
// the system reads it. No COMSPEC is added on DOS.
void StartProcess(int, char**, std::string_view) {
  real::CopyFromFar(tail_bytes, dos16::PspSegment(), kTailOffset, kTailBytes);
  uint8_t count = static_cast<uint8_t>(tail_bytes[0]);
  if (count > kTailBytes - 2) count = kTailBytes - 2;
  tail_bytes[1 + count] = kTailEnd;
  tail_length = static_cast<uint8_t>(count + 1);
}

std::string_view CommandTail() {
  if (tail_length == 0) return std::string_view(&kTailEnd, 1);
  return std::string_view(tail_bytes + 1, tail_length);
}

bool RunsAlone() {
  return true;
}

// 4Ch terminate (DOS 2.0+): AL the return code.
void Terminate(uint8_t return_code) {
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | return_code)));
  __builtin_unreachable();
}

// int 20h terminate (DOS 1.0+) needs CS to be the PSP's segment: a far return to PSP:0000,
// where DOS keeps an int 20h instruction.
void TerminateOld() {
  asm volatile(
      "pushw %0\n\t"
      "pushw $0\n\t"
      "lretw"
      :
      : "r"(dos16::PspSegment()));
  __builtin_unreachable();
}

}  // namespace dos
