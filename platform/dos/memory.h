// The memory arena: 640 KiB of conventional memory with the program's block in it, its blocks
// (48h, 49h, 4Ah), and what runs when the memory of the program's variables is used up.
#pragma once

#include <cstdint>

#include "platform/dos/dos_types.h"

namespace dos {

inline constexpr uint16_t kArenaParagraphs = 0xA000;  // 640 KiB in 16-byte paragraphs

// The answer of 48h/49h/4Ah: on success `paragraphs` is the block's size; on NotEnoughMemory it
// is the largest size DOS could give; ArenaTrashed when the chain is damaged.
struct MemoryAnswer {
  DosError error = DosError::None;
  uint16_t paragraphs = 0;
  uint16_t segment = 0;  // 48h: the new block
};

// 4Ah on the program's own block (the PSP's).
MemoryAnswer ResizeProgramBlock(uint16_t paragraphs);
uint16_t ProgramBlockParagraphs();
// The paragraphs the program's code, data and stack need at the least; the program never asks
// for less (DOS itself would grant it).
uint16_t ProgramMinimumParagraphs();
// 48h and 49h.
MemoryAnswer AllocateBlock(uint16_t paragraphs);
MemoryAnswer FreeBlock(uint16_t segment);

// What runs, and does not return, when the memory that holds the program's variables cannot
// serve a request: on DOS the near heap of the data segment, which keeps a little back for the
// handler's own needs; on Linux the C library's memory, whose failure ends the process by
// itself, so the handler is only noted.
using OutOfMemoryHandler = void (*)();
void SetOutOfMemoryHandler(OutOfMemoryHandler handler);

}  // namespace dos
