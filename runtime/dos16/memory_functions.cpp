// The memory and string functions the compiled code calls, all within the data segment
// (DS = ES), as the string instructions do them.
#include <cstddef>
#include <cstdint>

extern "C" {

// Four bytes a step, then the bytes left: an emulator pays per step of a string instruction. A
// forward copy stays right where the destination lies below the source, as memmove needs.
void* memcpy(void* destination, const void* source, size_t count) {
  void* d = destination;
  size_t words = count / 4;
  size_t bytes = count % 4;
  asm volatile("rep movsl\n\tmovl %3, %%ecx\n\trep movsb"
               : "+D"(d), "+S"(source), "+c"(words)
               : "r"(bytes)
               : "memory");
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  auto* d = static_cast<unsigned char*>(destination);
  auto* s = static_cast<const unsigned char*>(source);
  if (d <= s || d >= s + count) return memcpy(destination, source, count);
  // Overlapping with the destination above: copy from the end down.
  d += count - 1;
  s += count - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  void* d = destination;
  uint32_t pattern = static_cast<uint8_t>(value) * 0x01010101U;
  size_t words = count / 4;
  size_t bytes = count % 4;
  asm volatile("rep stosl\n\tmovl %3, %%ecx\n\trep stosb"
               : "+D"(d), "+c"(words)
               : "a"(pattern), "r"(bytes)
               : "memory");
  return destination;
}

// The searches and the comparison count in ECX and address through EDI and ESI (addr32), as the
// compiled code's 32-bit sizes and offsets are.
int memcmp(const void* a, const void* b, size_t count) {
  if (count == 0) return 0;
  auto* x = static_cast<const unsigned char*>(a);
  auto* y = static_cast<const unsigned char*>(b);
  bool equal;
  asm("addr32 repe cmpsb"
      : "=@ccz"(equal), "+S"(x), "+D"(y), "+c"(count)
      : "m"(*x), "m"(*y)
      : "memory");
  if (equal) return 0;
  return x[-1] < y[-1] ? -1 : 1;
}

void* memchr(const void* block, int value, size_t count) {
  if (count == 0) return nullptr;
  auto* p = static_cast<const unsigned char*>(block);
  bool found;
  asm("addr32 repne scasb" : "=@ccz"(found), "+D"(p), "+c"(count) : "a"(value), "m"(*p) : "memory");
  return found ? const_cast<unsigned char*>(p - 1) : nullptr;
}

size_t strlen(const char* text) {
  const char* end = text;
  size_t count = SIZE_MAX;
  asm("addr32 repne scasb" : "+D"(end), "+c"(count) : "a"(0), "m"(*text) : "cc", "memory");
  return static_cast<size_t>(end - text) - 1;
}

int abs(int value) {
  return value < 0 ? -value : value;
}

double fabs(double value) {
  return __builtin_fabs(value);
}

}  // extern "C"
