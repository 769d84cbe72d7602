// The listing of the target directory: the command that writes DIR1.LST, the rules that cut it
// into lines and pick out the zero-byte files, and its removal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "failure/failure.h"
#include "mover/run_state.h"
#include "platform/dos/dos_types.h"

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
      size_t run = static_cast<size_t>(stop - start);
      if (run > kMaxStringLength - line.size()) {
        size_t fits = kMaxStringLength - line.size();
        line.append(start, fits);
        buffer.position += fits + 1;
        return false;
      }
      line.append(start, run);
      buffer.position += run;
      after_line_feed = false;
      continue;
    }
    char c = *start;
    ++buffer.position;
    if (c == '\0') continue;
    if (c == '\r' && !after_line_feed) {
      std::optional<char> next = PeekListingByte(buffer, refill);
      if (next && *next == '\n') ++buffer.position;
      return true;
    }
    if (line.size() == kMaxStringLength) return false;
    line.push_back(c);
    after_line_feed = c == '\n';
  }
  return true;
}

// The zero-size test of the dialect: Plain columns 20-22, Ndos columns 19-21 read "  0".
bool PassesZeroSizeTest(ListingDialect dialect, std::string_view line);
// The name rule of the dialect. Plain: the non-blank characters of columns 1-8, ".", columns
// 10-12 as they stand. Ndos: columns 1-12 as they stand.
std::string NameFromLine(ListingDialect dialect, std::string_view line);

// The error for a refused open of the listing file.
ErrorNumber ListingOpenErrorNumber(dos::DosError error, bool sharing_or_lock_violation);

// Before the listing command: the error that keeps the run from starting it, if any (the target
// cannot be written literally: 64; the current directory has no DOS form that names it, or the
// target is no directory: 76; the target is the current directory: 77; DIR1.LST already stands
// here and would be overwritten and deleted: 58). Notes the source directory's identity.
std::optional<ErrorNumber> ListingGuardError(RunState& state);

// Step 6: the guards, then the listing command through the interpreter.
void RunListingCommand(RunState& state);
// Step 9: reads DIR1.LST on file channel 1 and fills the NameTable and the moved count.
void CollectZeroByteNames(RunState& state);
// Step 10: has the interpreter delete DIR1.LST.
void RemoveListingFile(RunState& state);

}  // namespace pell
