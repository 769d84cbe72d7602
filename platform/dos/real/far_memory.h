// Inside the real-DOS back-end only: memory outside the data segment, reached by the far copy.
#pragma once

#include <cstdint>

#include "runtime/dos16/runtime.h"

// far_copy.S takes its arguments on the stack.
extern "C" [[gnu::regparm(0)]] void pell_far_copy(uint16_t to_segment, uint16_t to_offset,
                                                  uint16_t from_segment, uint16_t from_offset,
                                                  uint16_t count);

namespace dos::real {

inline uint16_t NearOffset(const void* data) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(data));
}

// `count` bytes from segment:offset to `to` in the data segment.
inline void CopyFromFar(void* to, uint16_t segment, uint16_t offset, uint16_t count) {
  pell_far_copy(dos16::DataSegment(), NearOffset(to), segment, offset, count);
}

}  // namespace dos::real
