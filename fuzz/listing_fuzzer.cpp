// Bytes of a listing file -> lines -> names, in both dialects.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/invariant.h"
#include "mover/listing.h"

// Works out where the data ends on its own, then holds every line the reader returns to that bound
// and tries each line in both dialects.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const void* mark = std::memchr(bytes, pell::kEndOfFileMark, size);
  // With a mark at offset 5 the limit is 5, however many bytes follow; without one it is the whole
  // input.
  size_t data_end = mark ? static_cast<size_t>(static_cast<const char*>(mark) - bytes) : size;

  size_t offered = 0;
  auto refill = [&](char* buffer, size_t count) {
    // Gives 0 once the input is used up.
    size_t n = std::min(count, size - offered);
    std::memcpy(buffer, bytes + offered, n);
    offered += n;
    return n;
  };
  pell::ListingBuffer buffer;
  std::string line;
  size_t line_bytes = 0;
  while (pell::PeekListingByte(buffer, refill)) {
    Require(pell::ReadListingLine(buffer, refill, line));
    line_bytes += line.size();
    // No line holds a NUL or an end-of-file mark, and nothing at or after the mark is read.
    Require(line.find('\0') == std::string::npos);
    Require(line.find(pell::kEndOfFileMark) == std::string::npos);
    // The sum runs over all lines, so text repeated or taken from beyond the mark can push it past
    // the limit.
    Require(line_bytes <= data_end);
    for (pell::ListingDialect dialect : {pell::ListingDialect::Plain, pell::ListingDialect::Ndos}) {
      if (!pell::PassesZeroSizeTest(dialect, line)) continue;
      std::string name = pell::NameFromLine(dialect, line);
      if (dialect == pell::ListingDialect::Ndos) {
        Require(name == line.substr(0, 12));
      } else {
        // The length test comes first because size() - 4 would wrap on a shorter name; in "A.TXT"
        // the full stop is at 5 - 4 = 1.
        Require(name.size() >= 4 && name.size() <= 12 && name[name.size() - 4] == '.');
      }
    }
  }
  return 0;
}
