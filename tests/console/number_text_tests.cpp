#include <gtest/gtest.h>

#include <limits>
#include <string>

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
