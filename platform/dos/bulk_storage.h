// Bulk storage, the program's room for data beyond its own segment.
#pragma once

#include <cstdint>

namespace dos {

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
