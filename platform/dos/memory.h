// The memory arena: a simulated 640 KiB of conventional memory with the program's block in it.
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

// --- Bulk storage -------------------------------------------------------------------------------
// One area of bytes per process, addressed from 0, for what would not fit beside the program's
// other data: on DOS the paragraphs of the program's own block after its data segment (the
// start checks grow the block to all free memory; the shrink before each interpreter call keeps
// this area and gives back only what lies beyond it), on Linux ordinary memory.
//
// Makes the area `bytes` long, keeping what it holds; false, and nothing changed, when memory
// does not reach that far.
bool ResizeBulkStorage(uint32_t bytes);
void WriteBulkStorage(uint32_t at, const void* bytes, uint16_t count);
void ReadBulkStorage(uint32_t at, void* bytes, uint16_t count);

}  // namespace dos
