// The program's memory on real DOS: its own block (the PSP's, resized by 4Ah) and blocks of
// its own (48h, 49h).
#include "platform/dos/memory.h"

#include "platform/dos/real/far_memory.h"
#include "platform/dos/real/memory_real.h"
#include "runtime/dos16/runtime.h"

namespace dos {
namespace {

constexpr uint16_t kArenaSizeOffset = 3;  // the block's size in an arena header (MCB)

struct ProgramMemory {
  uint16_t kept_beyond_image = 0;  // paragraphs beyond the data segment that must stay
};

ProgramMemory& Memory() {
  static ProgramMemory memory;
  return memory;
}

// A memory call's registers: AH function, BX paragraphs, ES the block; AX the error or the new
// segment, BX the largest size on error 8.
MemoryAnswer MemoryCall(uint16_t ax, uint16_t bx, uint16_t es) {
  bool carry;
  asm volatile(
      "pushw %%es\n\t"
      "movw %3, %%es\n\t"
      "int $0x21\n\t"
      "popw %%es"
      : "+a"(ax), "+b"(bx), "=@ccc"(carry)
      : "r"(es)
      : "memory");
  MemoryAnswer answer;
  if (carry) {
    answer.error = static_cast<DosError>(ax);
    answer.paragraphs = bx;
  } else {
    answer.segment = ax;
    answer.paragraphs = bx;
  }
  return answer;
}

}  // namespace

namespace real {

void KeepBeyondImage(uint16_t paragraphs) {
  Memory().kept_beyond_image = paragraphs;
}

uint16_t FirstSegmentBeyondImage() {
  return static_cast<uint16_t>(dos16::PspSegment() + dos16::ProgramImageParagraphs());
}

}  // namespace real

// 4Ah resize memory block (DOS 2.0+): ES the PSP's segment, BX paragraphs; on error 8 BX the
// largest size DOS has for the block.
MemoryAnswer ResizeProgramBlock(uint16_t paragraphs) {
  MemoryAnswer answer = MemoryCall(0x4A00, paragraphs, dos16::PspSegment());
  if (answer.error == DosError::None) answer.paragraphs = ProgramBlockParagraphs();
  return answer;
}

// The size DOS keeps in the arena header in front of the block, whatever was asked for.
uint16_t ProgramBlockParagraphs() {
  uint16_t size = 0;
  real::CopyFromFar(&size, static_cast<uint16_t>(dos16::PspSegment() - 1), kArenaSizeOffset,
                    sizeof size);
  return size;
}

// The PSP, the code, the whole data segment and the names stored beyond it.
uint16_t ProgramMinimumParagraphs() {
  return static_cast<uint16_t>(dos16::ProgramImageParagraphs() + Memory().kept_beyond_image);
}

// 48h allocate (DOS 2.0+): BX paragraphs; AX the block's segment, or BX the largest size.
MemoryAnswer AllocateBlock(uint16_t paragraphs) {
  MemoryAnswer answer = MemoryCall(0x4800, paragraphs, dos16::DataSegment());
  if (answer.error == DosError::None) answer.paragraphs = paragraphs;
  return answer;
}

void SetOutOfMemoryHandler(OutOfMemoryHandler handler) {
  dos16::SetOutOfMemoryHandler(handler);
}

// 49h free (DOS 2.0+): ES the block's segment.
MemoryAnswer FreeBlock(uint16_t segment) {
  return MemoryCall(0x4900, 0, segment);
}

}  // namespace dos
