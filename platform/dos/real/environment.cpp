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

namespace {

// The block in the environment segment, a window of it at a time in the data segment: a scan
// that goes on through the block reads each byte of it into the window once.
class EnvironmentWindow {
 public:
  explicit EnvironmentWindow(uint16_t segment) : segment_(segment) {}

  // The bytes of the block from `offset` (below kLongestEnvironment) on, as many as the window
  // holds: the window is read there anew when it does not hold `offset`.
  std::string_view From(uint16_t offset) {
    if (offset < start_ || offset - start_ >= count_) {
      start_ = offset;
      count_ = std::min<uint16_t>(kPiece, static_cast<uint16_t>(kLongestEnvironment - offset));
      real::CopyFromFar(bytes_, segment_, offset, count_);
    }
    return std::string_view(bytes_ + (offset - start_), count_ - (offset - start_));
  }

  // Where the entry that starts at `offset` ends: its NUL, or the end of the longest block.
  uint16_t EntryEnd(uint16_t offset) {
    uint16_t end = offset;
    while (end < kLongestEnvironment) {
      std::string_view here = From(end);
      const void* nul = std::memchr(here.data(), '\0', here.size());
      if (nul != nullptr)
        return static_cast<uint16_t>(end + (static_cast<const char*>(nul) - here.data()));
      end = static_cast<uint16_t>(end + here.size());
    }
    return end;
  }

 private:
  static constexpr uint16_t kPiece = 256;
  uint16_t segment_;
  uint16_t start_ = 0;
  uint16_t count_ = 0;
  char bytes_[kPiece];
};

// Whether the entry at `offset`, at least as long as `start`, starts with it; `held` the
// window's bytes from `offset`.
bool StartsAlike(uint16_t segment, uint16_t offset, std::string_view held, std::string_view start) {
  if (held.size() >= start.size()) return held.starts_with(start);
  std::string head(start.size(), '\0');
  real::CopyFromFar(head.data(), segment, offset, static_cast<uint16_t>(head.size()));
  return head == start;
}

}  // namespace

// Entry by entry in the block itself, in one pass: the start of each is compared, the rest
// passed over, and only the entry found is copied.
std::optional<std::string> EnvironmentEntry(std::string_view start) {
  if (TheCopy()) {
    std::optional<std::string_view> entry = FindEnvironmentEntry(
        *TheCopy(), [start](std::string_view each) { return each.starts_with(start); });
    if (!entry) return std::nullopt;
    return std::string(*entry);
  }
  const uint16_t segment = EnvironmentSegment();
  if (segment == 0) return std::nullopt;
  EnvironmentWindow window(segment);
  for (uint16_t offset = 0; offset < kLongestEnvironment;) {
    if (window.From(offset)[0] == '\0') return std::nullopt;  // the empty entry: the end
    const uint16_t end = window.EntryEnd(offset);
    const size_t length = end - offset;
    if (length >= start.size()) {
      // The window holds the entry's start again (read anew only where the scan moved on).
      const std::string_view held = window.From(offset);
      if (length <= held.size()) {
        if (held.starts_with(start)) return std::string(held.data(), length);
      } else if (StartsAlike(segment, offset, held, start)) {
        std::string entry(length, '\0');
        real::CopyFromFar(entry.data(), segment, offset, static_cast<uint16_t>(length));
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
