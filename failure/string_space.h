// The limits of text strings: their length and the string area they take.
#pragma once

#include <cstddef>

namespace pell {

// Text-string limits: a string longer than 32,767 characters raises error 5; the string area
// (kStringAreaBytes in this build) full raises error 14.
inline constexpr size_t kMaxStringLength = 32767;
// On DOS the area is what the 64 KB data segment leaves, just under 57,000 bytes. Here it only
// bounds the memory a run can take: 16 MiB holds over a million 12-character names, far more
// than any directory a run meets.
inline constexpr size_t kStringAreaBytes = size_t{16} << 20;
void CheckStringLength(size_t length);
void ChargeStringSpace(size_t bytes);
void ReleaseStringSpace(size_t bytes);

}  // namespace pell
