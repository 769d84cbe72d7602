// The program's own process on real DOS: the PSP's command tail and the end.
#include "platform/dos/process.h"

#include <string>

#include "platform/dos/real/far_memory.h"
#include "runtime/dos16/runtime.h"

namespace dos {
namespace {

constexpr uint16_t kTailOffset = 0x80;  // PSP: count byte, then the tail
constexpr uint16_t kTailBytes = 128;
constexpr char kTailEnd = '\r';

std::string& TheCommandTail() {
  static std::string tail(1, kTailEnd);
  return tail;
}

std::string ReadCommandTail() {
  char psp_tail[kTailBytes];
  real::CopyFromFar(psp_tail, dos16::PspSegment(), kTailOffset, kTailBytes);
  size_t count = static_cast<uint8_t>(psp_tail[0]);
  if (count > kTailBytes - 2) count = kTailBytes - 2;
  std::string tail(psp_tail + 1, count);
  tail += kTailEnd;
  return tail;
}

}  // namespace

// DOS has set the process up already; the PSP's tail is copied into the data segment, where
// the system reads it. No COMSPEC is added on DOS.
void StartProcess(int, char**, std::string_view) {
  TheCommandTail() = ReadCommandTail();
}

std::string_view CommandTail() {
  return TheCommandTail();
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
