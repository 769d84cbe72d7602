/*
 * Checks the text of directory listings in two column layouts, the completion of a DIR argument
 * into a search pattern, and the attribute filter that switches set. Entries with packed DOS dates
 * and times go through the line formatters and are compared as whole strings, so a column that
 * moves by one place fails. Switch cases first let ApplyDirSwitch fill a DirOptions and then ask
 * IsShown about sample attribute bytes.
 */
#include "interpreter/listing_format.h"

#include <gtest/gtest.h>

#include "interpreter/dir_command.h"
#include "interpreter/dos_path.h"

namespace interp {
namespace {

// 22 Dec 2026, 12:08 and 00:05 and 13:59, DOS packed.
constexpr uint16_t kDate = ((2026 - 1980) << 9) | (12 << 5) | 22;
// DOS packs a time as hour << 11, minute << 5 and two-second units in the low five bits, so 12:08
// is 24576 + 256 = 24832.
constexpr uint16_t kNoon = (12 << 11) | (8 << 5);
constexpr uint16_t kMidnight = (0 << 11) | (5 << 5);
constexpr uint16_t kAfternoon = (13 << 11) | (59 << 5);

// Date and time are fixed here so that a case varies only in name, size and attributes; an entry
// needing another time is spelled out in full.
dos::FindEntry File(std::string name, uint32_t size, uint8_t attributes = dos::kAttrArchive) {
  return {std::move(name), attributes, size, kDate, kNoon};
}

TEST(ListingFormat, DatesAndTimesTheDosWay) {
  EXPECT_EQ(DosDateText(kDate), "12-22-26");
  // The year field counts from 1980: 20 stands for 2000 and prints as "00", with month and day
  // padded to two digits.
  EXPECT_EQ(DosDateText((20 << 9) | (1 << 5) | 2), "01-02-00");
  EXPECT_EQ(DosTimeText(kNoon), "12:08p");
  EXPECT_EQ(DosTimeText(kMidnight), "12:05a");
  // The hour comes without padding; the entry line adds the blank that keeps "1:59p" aligned with
  // "12:08p".
  EXPECT_EQ(DosTimeText(kAfternoon), "1:59p");
  EXPECT_EQ(DosTimeText((11 << 11) | (0 << 5)), "11:00a");
}

// The name fills columns 1-8, the extension 10-12, and the size ends in column 22. The largest
// 32-bit size has ten digits and fills columns 13-22, so it touches the extension without pushing
// the date aside.
TEST(ListingFormat, PlainEntryColumns) {
  //                            1234567890123456789012
  const std::pair<dos::FindEntry, std::string> cases[] = {
      {File("EMPTY.TXT", 0), "EMPTY    TXT         0 12-22-26  12:08p"},
      {File("README", 0), "README               0 12-22-26  12:08p"},
      {File("ABCDEFGH.C", 1234), "ABCDEFGH C        1234 12-22-26  12:08p"},
      {File("BIG.DAT", 4294967295u), "BIG      DAT4294967295 12-22-26  12:08p"},
      {File("SUBDIR", 0, dos::kAttrDirectory), "SUBDIR       <DIR>     12-22-26  12:08p"},
      {File(".", 0, dos::kAttrDirectory), ".            <DIR>     12-22-26  12:08p"},
      {File("..", 0, dos::kAttrDirectory), "..           <DIR>     12-22-26  12:08p"},
      {{"LATE", 0, 5, kDate, kAfternoon}, "LATE                 5 12-22-26   1:59p"},
  };
  for (const auto& [entry, line] : cases) EXPECT_EQ(PlainEntryLine(entry), line) << entry.name;
}

// Here the name stands with its full stop in columns 1-12 and the size ends in column 21, which
// leaves nine digits: 987654321 follows the name with no gap.
TEST(ListingFormat, NdosEntryColumns) {
  //                            123456789012345678901
  const std::pair<dos::FindEntry, std::string> cases[] = {
      {File("EMPTY.TXT", 0), "EMPTY.TXT           0  12-22-26  12:08p"},
      {File("README", 0), "README              0  12-22-26  12:08p"},
      {File("ABCDEFGH.TXT", 987654321), "ABCDEFGH.TXT987654321  12-22-26  12:08p"},
      {File("SUBDIR", 0, dos::kAttrDirectory), "SUBDIR          <DIR>  12-22-26  12:08p"},
  };
  for (const auto& [entry, line] : cases) EXPECT_EQ(NdosEntryLine(entry), line) << entry.name;
}

// The footers must never read "  0" where the system looks for a zero size, even for an empty
// total: that would turn a footer into a file to move.
TEST(ListingFormat, FootersNeverLookLikeZeroByteEntries) {
  for (uint64_t bytes : {0ull, 10ull, 1000000ull, 4000000000ull}) {
    ListingTotals totals{3, 1, bytes};
    for (const std::string& line : {PlainCountLine(totals), PlainFreeLine()}) {
      // Offset 19 is column 20, so this looks at columns 20-22, where a plain entry of size zero
      // holds "  0". A footer shorter than 19 characters would make substr throw.
      EXPECT_NE(line.substr(19, 3), "  0") << line;
    }
    for (const std::string& line : {NdosCountLine(totals), NdosFreeLine()}) {
      // The size ends one column earlier in this layout, hence columns 19-21.
      EXPECT_NE(line.substr(18, 3), "  0") << line;
    }
  }
  // The plain footer adds files and directories, 2 + 1 = 3, while the other footer keeps the two
  // counts apart.
  EXPECT_EQ(PlainCountLine({2, 1, 1234}), "        3 file(s)      1234 bytes");
  EXPECT_EQ(NdosCountLine({2, 1, 1234}), "       1234 bytes in 2 files and 1 dirs");
}

// The caller says whether the spec is a directory, so no disk is touched. Only the last path part
// decides whether ".*" is added: the stop in "SRC.D" does not count for "README". A part with a
// wildcard, such as "A?C", stays as it is even without a stop.
TEST(DirPattern, CompletesSpecsAsDos) {
  const struct {
    std::string spec;
    bool is_directory;
    std::string pattern;
  } cases[] = {
      {"", false, "*.*"},
      {"C:", false, "C:*.*"},
      {"C:\\SRC\\", false, "C:\\SRC\\*.*"},
      {"SRC/", false, "SRC/*.*"},
      {"SRC", true, "SRC\\*.*"},
      {"README", false, "README.*"},
      {"C:\\SRC.D\\README", false, "C:\\SRC.D\\README.*"},
      {"*.TXT", false, "*.TXT"},
      {"A?C", false, "A?C"},
      {"C:\\SRC\\*.* ", false, "C:\\SRC\\*.* "},
      {"EMPTY.TXT", false, "EMPTY.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(DirPattern(c.spec, c.is_directory), c.pattern) << c.spec;
}

TEST(DirSwitches, AttributeSelection) {
  const uint8_t kFile = dos::kAttrArchive;
  const uint8_t kReadOnly = dos::kAttrArchive | dos::kAttrReadOnly;
  const uint8_t kDirectory = dos::kAttrDirectory;
  const uint8_t kHidden = dos::kAttrArchive | dos::kAttrHidden;
  const struct {
    std::string switch_text;
    bool file, read_only, directory, hidden;
  } cases[] = {
      {"", true, true, true, false},  // no /A: hidden and system left out
      {"/A", true, true, true, true},
      {"/a:", true, true, true, true},
      {"/A:-D-H-S", true, true, false, false},
      {"/AD", false, false, true, false},
      {"/A:R", false, true, false, false},
      {"/A-r", true, false, true, true},
      {"/A:H-D", false, false, false, true},
  };
  for (const auto& c : cases) {
    DirOptions options;
    // The empty case skips the call and so tests the defaults of a fresh DirOptions.
    if (!c.switch_text.empty()) {
      // A returned value is an error message, so false means the switch was accepted.
      ASSERT_FALSE(ApplyDirSwitch(Personality::Plain, c.switch_text, options)) << c.switch_text;
    }
    EXPECT_EQ(IsShown(options, kFile), c.file) << c.switch_text;
    EXPECT_EQ(IsShown(options, kReadOnly), c.read_only) << c.switch_text;
    EXPECT_EQ(IsShown(options, kDirectory), c.directory) << c.switch_text;
    // Any /A form replaces the default exclusion of hidden entries: "/A-r" shows them although it
    // only names read-only. Letters combine, so "/A:H-D" asks for hidden and not a directory.
    EXPECT_EQ(IsShown(options, kHidden), c.hidden) << c.switch_text;
  }
}

// The message repeats the switch exactly as typed, and nullopt means it was taken. A minus with no
// letter after it, as in "/A:D-", makes the whole switch invalid.
TEST(DirSwitches, RefusesWhatThePersonalityDoesNotTake) {
  const struct {
    Personality personality;
    std::string switch_text;
    std::optional<std::string> error;
  } cases[] = {
      {Personality::Plain, "/K", "Invalid switch - /K"},
      {Personality::Plain, "/M", "Invalid switch - /M"},
      {Personality::Ndos, "/k", std::nullopt},
      {Personality::Ndos, "/M", std::nullopt},
      {Personality::Ndos, "/W", "Invalid switch - /W"},
      {Personality::Plain, "/A:X", "Invalid switch - /A:X"},
      {Personality::Plain, "/A:D-", "Invalid switch - /A:D-"},
      {Personality::Ndos, "/", "Invalid switch - /"},
  };
  for (const auto& c : cases) {
    DirOptions options;
    EXPECT_EQ(ApplyDirSwitch(c.personality, c.switch_text, options), c.error) << c.switch_text;
  }
}

}  // namespace
}  // namespace interp
