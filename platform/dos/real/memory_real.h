// Inside the real-DOS back-end only: the part of the program's block beyond its data segment.
#pragma once

#include <cstdint>

namespace dos::real {

// The first paragraph of the program's block after the data segment.
uint16_t FirstSegmentBeyondImage();
// How many paragraphs from there on hold data the program keeps: the shrink before each
// interpreter call gives back only what lies beyond them.
void KeepBeyondImage(uint16_t paragraphs);

}  // namespace dos::real
