// The environment block on real DOS: the segment the PSP names, read where it is.
#include "platform/dos/environment.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/dos/environment_block.h"
#include "platform/dos/real/far_memory.h"
#include "runtime/dos16/runtime.h"

namespace dos {
namespace {

constexpr uint16_t kEnvironmentSegmentOffset = 0x2C;
constexpr uint16_t kLongestEnvironment = 0x8000;  // DOS never makes one longer than 32 KiB

// The block, copied when first asked for: the programs that only look up an entry never hold it.
std::optional<std::string>& TheCopy() {
  static std::optional<std::string> copy;
  return copy;
}

// The bytes of the block up to and with the empty entry that ends it (a NUL right after a NUL,
// or at the very start), read a piece at a time; kLongestEnvironment when there is none.
uint16_t EnvironmentLength(uint16_t segment) {
  constexpr uint16_t kPiece = 256;
  char piece[kPiece];
  bool previous_nul = true;
  for (uint16_t offset = 0; offset < kLongestEnvironment; offset += kPiece) {
    real::CopyFromFar(piece, segment, offset, kPiece);
    for (uint16_t i = 0; i < kPiece; ++i) {
      bool nul = piece[i] == '\0';
      if (nul && previous_nul) return static_cast<uint16_t>(offset + i + 1);
      previous_nul = nul;
    }
  }
  return kLongestEnvironment;
}

// The block, copied into a string of its own length at once: grown piece by piece, the string
// would need its old room and the new one together, twice a large block, in the near heap.
uint16_t EnvironmentSegment() {
  uint16_t segment = 0;
  real::CopyFromFar(&segment, dos16::PspSegment(), kEnvironmentSegmentOffset, sizeof segment);
  return segment;
}

std::string ReadEnvironment() {
  uint16_t segment = EnvironmentSegment();
  if (segment == 0) return std::string(2, '\0');
  uint16_t length = EnvironmentLength(segment);
  std::string block(length, '\0');
  real::CopyFromFar(block.data(), segment, 0, length);
  if (length == 1) block += '\0';  // an empty environment: one NUL, and the end
  // No empty entry within the longest block DOS makes: ended here.
  if (length == kLongestEnvironment && (block[length - 2] != '\0' || block[length - 1] != '\0')) {
    block += std::string(2, '\0');
  }
  return block;
}

}  // namespace

std::string_view EnvironmentBlock() {
  if (!TheCopy()) TheCopy() = ReadEnvironment();
  return *TheCopy();
}

// Entry by entry in the block itself: the start of each is compared, the rest skipped a piece
// at a time, and only the entry found is copied.
std::optional<std::string> EnvironmentEntry(std::string_view start) {
  if (TheCopy()) {
    std::optional<std::string_view> entry = FindEnvironmentEntry(
        *TheCopy(), [start](std::string_view each) { return each.starts_with(start); });
    if (!entry) return std::nullopt;
    return std::string(*entry);
  }
  const uint16_t segment = EnvironmentSegment();
  if (segment == 0) return std::nullopt;
  const uint16_t length = EnvironmentLength(segment);
  constexpr uint16_t kPiece = 64;
  char piece[kPiece];
  for (uint16_t offset = 0; offset < length;) {
    real::CopyFromFar(piece, segment, offset, 1);
    if (piece[0] == '\0') return std::nullopt;  // the empty entry: the end
    uint16_t end = offset;
    for (bool found_end = false; !found_end && end < length;) {
      const uint16_t count = std::min<uint16_t>(kPiece, static_cast<uint16_t>(length - end));
      real::CopyFromFar(piece, segment, end, count);
      const char* nul = static_cast<const char*>(std::memchr(piece, '\0', count));
      found_end = nul != nullptr;
      end = static_cast<uint16_t>(end + (found_end ? nul - piece : count));
    }
    if (static_cast<size_t>(end - offset) >= start.size()) {
      std::string head(start.size(), '\0');
      real::CopyFromFar(head.data(), segment, offset, static_cast<uint16_t>(head.size()));
      if (head == start) {
        std::string entry(end - offset, '\0');
        real::CopyFromFar(entry.data(), segment, offset, static_cast<uint16_t>(entry.size()));
        return entry;
      }
    }
    offset = static_cast<uint16_t>(end + 1);
  }
  return std::nullopt;
}

size_t EnvironmentLength() {
  if (TheCopy()) return TheCopy()->size();
  const uint16_t segment = EnvironmentSegment();
  // As ReadEnvironment makes the block: an empty one, or one without its end, is given its NULs.
  if (segment == 0) return 2;
  const uint16_t length = EnvironmentLength(segment);
  return length == 1 ? 2 : length;
}

}  // namespace dos
