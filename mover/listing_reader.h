// The listing reader: the listing file taken through one buffer of 512 bytes, the end test, and
// the line rule that cuts the bytes into listing lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "failure/string_space.h"

namespace pell {

// The listing file is read through one buffer, refilled by one DOS read of this size.
inline constexpr uint16_t kListingBufferSize = 512;

struct ListingBuffer {
  std::array<char, kListingBufferSize> bytes{};
  size_t filled = 0;
  size_t position = 0;
  bool end_of_data = false;  // once found it stays found: nothing after it is ever read
};

inline constexpr char kEndOfFileMark = '\x1A';

// The end test: looks at the next byte without consuming it. No further byte, or a 1Ah, is the
// end of data. `refill(bytes, count)` makes one read and returns how many bytes it gave.
template <typename Refill>
std::optional<char> PeekListingByte(ListingBuffer& buffer, Refill& refill) {
  if (buffer.end_of_data) return std::nullopt;
  if (buffer.position == buffer.filled) {
    buffer.filled = refill(buffer.bytes.data(), kListingBufferSize);
    buffer.position = 0;
  }
  if (buffer.filled == 0 || buffer.bytes[buffer.position] == kEndOfFileMark) {
    buffer.end_of_data = true;
    return std::nullopt;
  }
  return buffer.bytes[buffer.position];
}

// Bytes that the line rule treats specially; every other byte enters the line unchanged. All
// of them lie at or below the end-of-file mark, so most bytes are settled by one comparison.
inline bool IsSpecialListingByte(char c) {
  if (static_cast<unsigned char>(c) > static_cast<unsigned char>(kEndOfFileMark)) return false;
  return c == '\0' || c == '\r' || c == '\n' || c == kEndOfFileMark;
}

// The first byte from `p` on that the line rule must look at: eight bytes at a time while none
// of them lies at or below the end-of-file mark, then byte by byte.
inline const char* SkipOrdinaryListingBytes(const char* p, const char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  constexpr uint64_t kAboveMark = kOnes * (static_cast<unsigned char>(kEndOfFileMark) + 1);
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (((word - kAboveMark) & ~word & kHighBits) != 0) break;
    p += 8;
  }
  while (p != end && !IsSpecialListingByte(*p)) ++p;
  return p;
}

// A line may be as long as the longest text string, no longer. `count` bytes at the buffer's
// position enter the line and are taken from the buffer; when they would pass the limit, what
// fits enters, the byte that would pass it is taken too, and the line is cut there: false (the
// caller ends the run with error 5, so nothing after the cut is ever read).
inline bool TakeIntoLine(ListingBuffer& buffer, size_t count, std::string& line) {
  // A line longer than any a listing writes gets the room of the longest at once, and keeps it:
  // growing it step by step would need the old room and the new beside each other, half as much
  // again as the longest line, more than the DOS build's near heap has.
  constexpr size_t kListingLineRoom = 256;
  if (line.size() + count > line.capacity() && line.size() + count > kListingLineRoom) {
    line.reserve(kMaxStringLength);
  }
  const char* bytes = buffer.bytes.data() + buffer.position;
  size_t room = kMaxStringLength - line.size();
  if (count <= room) {
    line.append(bytes, count);
    buffer.position += count;
    return true;
  }
  line.append(bytes, room);
  buffer.position += room + 1;
  return false;
}

// The line rule: NUL is dropped; CR ends the line and takes a following LF with it; a LF that
// is met inside a line enters it, and so does a CR directly after such a LF or run of LFs; the
// end of data ends a line. Returns false, with the line cut there, when the line would pass the
// longest text string.
template <typename Refill>
bool ReadListingLine(ListingBuffer& buffer, Refill& refill, std::string& line) {
  line.clear();
  bool after_line_feed = false;
  while (PeekListingByte(buffer, refill)) {
    // A run of ordinary bytes enters the line in one piece.
    const char* start = buffer.bytes.data() + buffer.position;
    const char* end = buffer.bytes.data() + buffer.filled;
    const char* stop = SkipOrdinaryListingBytes(start, end);
    if (stop != start) {
      if (!TakeIntoLine(buffer, static_cast<size_t>(stop - start), line)) return false;
      after_line_feed = false;
      continue;
    }
    char c = *start;
    if (c == '\0') {
      ++buffer.position;
      continue;
    }
    if (c == '\r' && !after_line_feed) {
      ++buffer.position;
      std::optional<char> next = PeekListingByte(buffer, refill);
      if (next && *next == '\n') ++buffer.position;
      return true;
    }
    if (!TakeIntoLine(buffer, 1, line)) return false;
    after_line_feed = c == '\n';
  }
  return true;
}

}  // namespace pell
