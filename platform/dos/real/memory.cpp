// The program's memory on real DOS: its own block (the PSP's, resized by 4Ah) and blocks of
// its own (48h, 49h).
#include "platform/dos/memory.h"

#include "platform/dos/real/far_memory.h"
#include "platform/dos/real/memory_real.h"
#include "runtime/dos16/runtime.h"

namespace dos {
namespace {

constexpr uint16_t kArenaSizeOffset = 3;  // the block's size in an arena header (MCB)
// The names may not take the memory that every interpreter call needs after them: beyond the
// storage this much of the block stays free, so that a run short of memory ends with error 14
// while it collects, before anything is created, and not at its next interpreter call. Our
// interpreters need about 115 KiB; a DOS's own COMMAND.COM or NDOS less.
constexpr uint32_t kKeptForInterpreter = 0x2000;  // paragraphs: 128 KiB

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
  pell_far_copy(dos16::DataSegment(), real::NearOffset(&size),
                static_cast<uint16_t>(dos16::PspSegment() - 1), kArenaSizeOffset, sizeof size);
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

// The area begins at the first paragraph after the data segment; a byte's far address is that
// segment plus its paragraph, and its offset within the paragraph.
bool ResizeBulkStorage(uint32_t bytes) {
  uint32_t paragraphs = (bytes + 15) / 16;
  uint32_t block = ProgramBlockParagraphs();
  uint32_t image = dos16::ProgramImageParagraphs();
  if (block < image + kKeptForInterpreter || paragraphs > block - image - kKeptForInterpreter) {
    return false;
  }
  real::KeepBeyondImage(static_cast<uint16_t>(paragraphs));
  return true;
}

void WriteBulkStorage(uint32_t at, const void* bytes, uint16_t count) {
  pell_far_copy(static_cast<uint16_t>(real::FirstSegmentBeyondImage() + (at >> 4)),
                static_cast<uint16_t>(at & 0xF), dos16::DataSegment(), real::NearOffset(bytes),
                count);
}

void ReadBulkStorage(uint32_t at, void* bytes, uint16_t count) {
  pell_far_copy(dos16::DataSegment(), real::NearOffset(bytes),
                static_cast<uint16_t>(real::FirstSegmentBeyondImage() + (at >> 4)),
                static_cast<uint16_t>(at & 0xF), count);
}

}  // namespace dos
