/*
 * Checks the steps that turn a listing file into names: cutting bytes into lines, testing the size
 * columns, and taking the name from a line that passes. FixtureFile plays the DOS read call and
 * counts how often it is used. PeekListingByte and ReadListingLine share a ListingBuffer that
 * carries unread bytes from call to call, and each line is read only after a peek has found a
 * byte. The last test covers the error numbers for a listing that cannot be opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure/error_numbers.h"
#include "failure/rules.h"
#include "failure/string_space.h"
#include "mover/listing.h"

namespace pell {
namespace {

// A listing file served the way DOS reads it: at most `count` bytes a call.
struct FixtureFile {
  std::string bytes;
  size_t offset = 0;
  size_t reads = 0;

  size_t operator()(char* into, uint16_t count) {
    ++reads;
    // Once all bytes are served this is 0, which is how the reader learns of the end of the file.
    size_t n = std::min<size_t>(count, bytes.size() - offset);
    bytes.copy(into, n, offset);
    offset += n;
    return n;
  }
};

std::vector<std::string> Lines(const std::string& bytes) {
  FixtureFile file{bytes};
  ListingBuffer buffer;
  std::vector<std::string> lines;
  std::string line;
  // The peek turns false at the end of the file or at 1Ah. The same string is reused for each
  // line, so ReadListingLine has to replace its content.
  while (PeekListingByte(buffer, file)) {
    EXPECT_TRUE(ReadListingLine(buffer, file, line));
    lines.push_back(line);
  }
  return lines;
}

using Strings = std::vector<std::string>;

// The label identifies a failing case, since the bytes are full of control characters.
struct LineCase {
  const char* what;
  std::string bytes;
  Strings lines;
};

TEST(LineRule, CutsListingBytesIntoLines) {
  // A CR ends a line unless an LF stands before it; then both stay in the text. One LF right after
  // an ending CR is swallowed, a second is not. NULs vanish before these rules apply, so LF NUL CR
  // acts as LF CR. Literals are split after `\x1A` because a following hex digit would join the
  // escape, and strings holding NUL need their explicit length.
  const LineCase cases[] = {
      {"empty file", "", {}},
      {"first byte 1Ah", "\x1A" "A\r\n", {}},
      {"CR LF", "A\r\nB\r\n", {"A", "B"}},
      {"lone CR", "A\rB\r", {"A", "B"}},
      {"CR CR gives an empty line", "A\r\rB", {"A", "", "B"}},
      {"lone LF stays inside", "A\nB\r\n", {"A\nB"}},
      {"LF at the start of a line", "\nA\r\n", {"\nA"}},
      {"LF run then CR stays inside", "A\n\n\rB\r\n", {"A\n\n\rB"}},
      {"after LF CR the rules apply again", "A\n\rB\rC", {"A\n\rB", "C"}},
      {"NUL dropped", std::string("A\0B\r\n", 5), {"AB"}},
      {"NUL after LF dropped", std::string("A\n\0\rB\r", 6), {"A\n\rB"}},
      {"last line without CR", "A\r\nB", {"A", "B"}},
      {"bytes after 1Ah never read", "A\r\nB\x1A" "C\r\nD\r\n", {"A", "B"}},
      {"1Ah right after CR", "A\r\x1A\nB", {"A"}},
      {"CR then other byte starts the next line", "A\rLF\r\n", {"A", "LF"}},
      {"CR LF LF: the second LF begins the next line", "A\r\n\nB\r", {"A", "\nB"}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << c.what;
}

TEST(LineRule, LineSplitAcrossTheBufferBoundaryIsReadWhole) {
  // The CR of the first line is the buffer's last byte and its LF the next read's first.
  std::string first(kListingBufferSize - 1, 'x');
  std::string second(700, 'y');
  EXPECT_EQ(Lines(first + "\r\n" + second + "\r\n"), (Strings{first, second}));
  // This line is longer than the buffer, so it has to be pieced together from several reads, and
  // it ends without a CR.
  std::string across(kListingBufferSize + 10, 'z');
  EXPECT_EQ(Lines("ab\r\n" + across), (Strings{"ab", across}));
}

TEST(LineRule, ReadsFiveHundredTwelveBytesAtATimeAndStopsAtTheEndMark) {
  std::string bytes(3 * kListingBufferSize, 'a');
  // The mark lies in the second block of three, so two reads are enough and the line holds the
  // kListingBufferSize + 5 bytes before it.
  bytes[kListingBufferSize + 5] = '\x1A';
  FixtureFile file{bytes};
  ListingBuffer buffer;
  std::string line;
  ASSERT_TRUE(PeekListingByte(buffer, file));
  ReadListingLine(buffer, file, line);
  EXPECT_EQ(line.size(), kListingBufferSize + 5);
  EXPECT_EQ(file.reads, 2u);
  // Once found the end stays found: no further read is made.
  EXPECT_FALSE(PeekListingByte(buffer, file));
  EXPECT_EQ(file.reads, 2u);
}

// The limit applies to the text without its CR LF: kMaxStringLength characters pass, one more
// makes the read return false.
TEST(LineRule, ReportsALineLongerThanTheLongestString) {
  FixtureFile file{std::string(kMaxStringLength + 1, 'a') + "\r\n"};
  ListingBuffer buffer;
  std::string line;
  ASSERT_TRUE(PeekListingByte(buffer, file));
  EXPECT_FALSE(ReadListingLine(buffer, file, line));

  FixtureFile longest{std::string(kMaxStringLength, 'a') + "\r\n"};
  // A buffer holds bytes read ahead from its file, so another file needs a new one.
  ListingBuffer fresh;
  ASSERT_TRUE(PeekListingByte(fresh, longest));
  EXPECT_TRUE(ReadListingLine(fresh, longest, line));
  EXPECT_EQ(line.size(), kMaxStringLength);
}

struct ColumnCase {
  ListingDialect dialect;
  std::string line;
  bool zero_size;
  std::string name;  // when zero_size
};

TEST(ColumnRules, TestTheSizeColumnsAndTakeTheName) {
  using enum ListingDialect;
  // The plain layout tests columns 20-22 for "  0"; a size of 10 puts " 10" there and fails.
  // Blanks are removed from the name part but kept in the extension, so "A B" with "X" gives "AB.X
  // ". In "Total files" columns 1-8 give "Totalfi", column 9 is skipped, and columns 10-12 give
  // "es ". The other layout tests columns 19-21 and takes twelve characters unchanged.
  const ColumnCase cases[] = {
      // Plain: name 1-8, extension 10-12, size ending in column 22.
      {Plain, "EMPTY    TXT         0 01-01-80  12:00a", true, "EMPTY.TXT"},
      {Plain, "EMPTY    TXT        10 01-01-80  12:00a", false, ""},
      {Plain, "EMPTY    TXT         0", true, "EMPTY.TXT"},
      {Plain, "EMPTY    TXT        0", false, ""},
      {Plain, "EMPTY                0", true, "EMPTY.   "},
      {Plain, "EMPTY    C           0", true, "EMPTY.C  "},
      {Plain, "A B      X           0", true, "AB.X  "},
      {Plain, "         TXT         0", true, ".TXT"},
      {Plain, "empty    txt         0", true, "empty.txt"},
      {Plain, "", false, ""},
      // A header line that happens to read "  0" there is taken like any other line.
      {Plain, "Total files          0 bytes", true, "Totalfi.es "},
      {Plain, "Total files         0 bytes", false, ""},
      // Ndos: name 1-12 as it stands, size ending in column 21.
      {Ndos, "EMPTY.TXT           0  1-01-80", true, "EMPTY.TXT   "},
      {Ndos, "README.TXT          0", true, "README.TXT  "},
      {Ndos, "README.TXT         10", false, ""},
      {Ndos, "README.TXT           0", false, ""},
      {Ndos, "ABCDEFGHIJKL        0", true, "ABCDEFGHIJKL"},
      {Ndos, "low.c               0", true, "low.c       "},
      {Ndos, "SHORT  0", false, ""},
  };
  for (const ColumnCase& c : cases) {
    EXPECT_EQ(PassesZeroSizeTest(c.dialect, c.line), c.zero_size) << "line: " << c.line;
    // A name is only asked for when the size test passes; lines that fail may be too short to hold
    // one.
    if (c.zero_size) {
      EXPECT_EQ(NameFromLine(c.dialect, c.line), c.name) << "line: " << c.line;
    }
  }
}

// For AccessDenied the flag picks between two error numbers. TooManyOpenFiles is reported as
// FileNotFound, the same number a missing file gets.
TEST(ListingOpen, MapsTheRefusalToItsErrorNumber) {
  using dos::DosError;
  EXPECT_EQ(ListingOpenErrorNumber(DosError::PathNotFound, false), ErrorNumber::PathNotFound);
  EXPECT_EQ(ListingOpenErrorNumber(DosError::AccessDenied, true), ErrorNumber::PermissionDenied);
  EXPECT_EQ(ListingOpenErrorNumber(DosError::AccessDenied, false),
            ErrorNumber::PathFileAccessError);
  EXPECT_EQ(ListingOpenErrorNumber(DosError::FileNotFound, false), ErrorNumber::FileNotFound);
  EXPECT_EQ(ListingOpenErrorNumber(DosError::TooManyOpenFiles, true), ErrorNumber::FileNotFound);
}

}  // namespace
}  // namespace pell
