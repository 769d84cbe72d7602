// What the compiled C++ expects of its runtime without exceptions: the library's error exits,
// static destructors that never run (a DOS program ends by 4Ch and leaves nothing behind), and
// the program's segments.
#include <cstdint>

#include "runtime/dos16/runtime.h"

extern "C" uint16_t pell_psp_segment;
extern "C" char __heap_end[];

namespace dos16 {

uint16_t PspSegment() {
  return pell_psp_segment;
}

uint16_t DataSegment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

uint16_t CodeSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

uint16_t ProgramImageParagraphs() {
  constexpr uint32_t kDataSegmentParagraphs = 0x1000;
  return static_cast<uint16_t>(DataSegment() - PspSegment() + kDataSegmentParagraphs);
}

namespace {
AbandonHook abandon_hook = nullptr;
}  // namespace

void SetAbandonHook(AbandonHook hook) {
  abandon_hook = hook;
}

void Abandon(const char* message) {
  if (AbandonHook hook = abandon_hook) {
    abandon_hook = nullptr;
    hook();
  }
  // 40h write to handle 2: BX handle, CX count, DS:DX bytes.
  auto write = [](const char* text, uint16_t count) {
    uint16_t ignored;
    asm volatile("int $0x21"
                 : "=a"(ignored)
                 : "a"(uint16_t{0x4000}), "b"(uint16_t{2}), "c"(count),
                   "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(text)))
                 : "memory", "cc");
  };
  uint16_t length = 0;
  while (message[length] != '\0') ++length;
  write(message, length);
  write("\r\n", 2);
  // 4Ch terminate: AL return code.
  asm volatile("int $0x21" : : "a"(uint16_t{0x4C01}));
  __builtin_unreachable();
}

}  // namespace dos16

namespace std {
[[noreturn]] void __throw_bad_alloc() {
  dos16::RanOutOfMemory();
}
[[noreturn]] void __throw_bad_array_new_length() {
  dos16::RanOutOfMemory();
}
// A string or vector asked to grow past its largest size: memory, as far as the program can tell.
[[noreturn]] void __throw_length_error(const char*) {
  dos16::RanOutOfMemory();
}
[[noreturn]] void __throw_logic_error(const char* what) {
  dos16::Abandon(what);
}
[[noreturn]] void __throw_out_of_range(const char* what) {
  dos16::Abandon(what);
}
[[noreturn]] void __throw_out_of_range_fmt(const char* what, ...) {
  dos16::Abandon(what);
}
[[noreturn]] void __throw_invalid_argument(const char* what) {
  dos16::Abandon(what);
}
[[noreturn]] void __throw_bad_function_call() {
  dos16::Abandon("bad function call");
}
}  // namespace std

extern "C" {
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) {
  return 0;
}
int atexit(void (*)()) {
  return 0;
}
[[noreturn]] void abort() {
  dos16::Abandon("Abnormal program termination");
}
void __cxa_pure_virtual() {
  dos16::Abandon("Pure virtual function call");
}
}
