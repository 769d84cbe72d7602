#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "console/console.h"

namespace pell {
namespace {

struct NumberCase {
  float number;
  const char* text;
};

// Every float below is the nearest single-precision value to its literal; the texts follow
// from that value's exact decimal expansion.
const NumberCase kNumberCases[] = {
    // The table of the number text rules.
    {0.0f, " 0"},
    {7.0f, " 7"},
    {1000.0f, " 1000"},
    {-5.0f, "-5"},
    {0.5f, " .5"},
    {123.456f, " 123.456"},
    {2.0f / 3.0f, " .6666667"},
    {9999999.0f, " 9999999"},
    {12345678.0f, " 1.234568E+07"},
    {10000000.0f, " 1E+07"},
    {0.0000001f, " .0000001"},
    {0.00000001f, " 1E-08"},
    {std::numeric_limits<float>::max(), " 3.402823E+38"},
    // Negative zero has the blank; negative values carry the sign in the same place.
    {-0.0f, " 0"},
    {-2.0f / 3.0f, "-.6666667"},
    {-std::numeric_limits<float>::max(), "-3.402823E+38"},
    // The edges of plain notation: e + n <= 7 and e >= -7.
    {1000000.0f, " 1000000"},
    {1234567.0f, " 1234567"},
    {0.000001f, " .000001"},
    {0.0000008f, " .0000008"},
    {0.0000015f, " .0000015"},
    {0.00000015f, " 1.5E-07"},
    {0.00012345678987912834f, " 1.234568E-04"},
    {0.0000001234567f, " 1.234567E-07"},
    {0.001f, " .001"},
    {0.1f, " .1"},
    // A carry out of the first digit: one power of ten higher, sometimes a new notation.
    {99999997952.0f, " 1E+11"},
    {0.009999999776482582f, " .01"},
    {9.999999747378752e-06f, " .00001"},
    {9.999999974752427e-07f, " .000001"},
    {9.99999993922529e-09f, " 1E-08"},
    {9.999999682655225e-20f, " 1E-19"},
    {4.999999969612645e-08f, " 5E-08"},
    {16777216.0f, " 1.677722E+07"},
    // Without a carry, values just below a power of ten keep their seven nines.
    {0.99999994f, " .9999999"},
    {999999.9375f, " 999999.9"},
    // Exactly half at the eighth digit rounds up, whatever the seventh digit is.
    {2559092.5f, " 2559093"},
    {2124481.5f, " 2124482"},
    {12345665.0f, " 1.234567E+07"},
    {12345675.0f, " 1.234568E+07"},
    // The eighth digit is 4 followed by 9s: rounding an 8-digit text first would raise it.
    {0.0012897734995931387f, " 1.289773E-03"},
    {2.363482499989633e-11f, " 2.363482E-11"},
    // Tiny values: the smallest normal and the smallest subnormal.
    {std::numeric_limits<float>::min(), " 1.175494E-38"},
    {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
};

TEST(FormatSingle, FollowsTheNumberTextRules) {
  for (const NumberCase& row : kNumberCases) {
    EXPECT_EQ(FormatSingle(row.number), row.text) << "for " << row.number;
  }
}

TEST(FormatSingle, EveryMovedCountIsPlainWithItsSignBlank) {
  for (int count = 0; count <= 1001; ++count) {
    ASSERT_EQ(FormatSingle(static_cast<float>(count)), " " + std::to_string(count));
  }
}

// A count's text is the text of the single-precision value nearest to it, made without floating
// point: held against FormatSingle for every count a run can reach and for counts around each
// place where the rounding changes (powers of ten and of two, halves, the largest).
TEST(FormatCount, SameAsFormatSingleOfTheNearestSingle) {
  for (uint32_t count = 0; count <= 70'000; ++count) {
    ASSERT_EQ(FormatCount(count), FormatSingle(static_cast<float>(count))) << count;
  }
  std::vector<uint32_t> counts = {0xFFFFFFFFu, 0xFFFFFF80u, 0xFFFFFF7Fu, 0x80000000u};
  for (uint64_t power = 10; power <= 0xFFFFFFFFu; power *= 10) {
    for (uint64_t near : {power - 1, power, power + 1, power * 5, power * 5 - 1, power * 5 + 1}) {
      if (near <= 0xFFFFFFFFu) counts.push_back(static_cast<uint32_t>(near));
    }
  }
  for (int bit = 23; bit < 32; ++bit) {
    const uint32_t power = uint32_t{1} << bit;
    for (uint32_t offset = 0; offset < 1200; ++offset) {
      counts.push_back(power + offset);
      counts.push_back(power - offset);
    }
  }
  for (uint32_t seven = 1'234'560; seven < 1'234'580; ++seven) {
    for (uint32_t scale : {10u, 100u, 1000u}) {
      counts.push_back(seven * scale + scale / 2);
      counts.push_back(seven * scale + scale / 2 - 1);
    }
  }
  uint32_t random = 12345;
  for (int i = 0; i < 200'000; ++i) {
    random = random * 1'664'525u + 1'013'904'223u;
    counts.push_back(random >> (i % 24));
  }
  for (uint32_t count : counts) {
    ASSERT_EQ(FormatCount(count), FormatSingle(static_cast<float>(count))) << count;
  }
}

TEST(FormatCount, TheTextsOfLargeCounts) {
  const struct {
    uint32_t count;
    const char* text;
  } kRows[] = {
      {1000, " 1000"},
      {9'999'999, " 9999999"},
      {10'000'000, " 1E+07"},
      {12'345'678, " 1.234568E+07"},
      {16'777'216, " 1.677722E+07"},
      {16'777'217, " 1.677722E+07"},
      {99'999'995, " 9.999999E+07"},  // the nearest single is 99,999,992
      {99'999'997, " 1E+08"},         // and here 100,000,000
      {4'294'967'295u, " 4.294967E+09"},
  };
  for (const auto& row : kRows) EXPECT_EQ(FormatCount(row.count), row.text) << row.count;
}

struct FitCase {
  size_t used;
  size_t length;
  bool line_end_first;
};

TEST(NeedsLineEndFirst, StartsAnItemOnANewLineOnlyWhenItDoesNotFitBehindText) {
  const FitCase cases[] = {
      {30, 50, false},  // exactly 80
      {30, 51, true},
      {0, 200, false},  // at the start of a line nothing comes first, however long
      {0, 0, false},
      {80, 0, false},   // a full line still takes an empty item
      {81, 0, true},    // only an over-full line (redirected output) breaks for it
      {79, 1, false},
      {79, 2, true},
      {1, 80, true},
  };
  for (const FitCase& row : cases) {
    EXPECT_EQ(NeedsLineEndFirst(row.used, row.length, kLineWidth), row.line_end_first)
        << row.used << " + " << row.length;
  }
}

}  // namespace
}  // namespace pell
