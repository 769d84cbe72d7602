// The DOS runtime's own number text and 64-bit division, held against the host's library and
// processor, which compute the same things their own way.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "runtime/dos16/divide64.h"
#include "runtime/dos16/scientific_text.h"

namespace {

// The text is not null-terminated, so its end is taken from the returned pointer. The longest
// result here, at precision 150, is 158 characters: sign, digit, point, 150 digits and an exponent
// such as e+308.
std::string Library(double value, int precision) {
  char text[1200];
  auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, precision);
  return std::string(text, result.ptr);
}

std::string Ours(double value, int precision) {
  char text[1200];
  auto result = dos16::ScientificText(text, text + sizeof text, value, precision);
  EXPECT_EQ(result.ec, std::errc{});
  return std::string(text, result.ptr);
}

TEST(ScientificText, WritesWhatTheLibraryWritesForChosenValues) {
  // The values sit on edges: 2.5 and 3.5 are exact ties at precision 0 and go to the even digit,
  // 2e+00 and 4e+00; 9999999.5 at precision 6 carries through every digit to 1.000000e+07;
  // negative zero keeps its sign.
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           7.0,
                           1000.0,
                           0.5,
                           0.1,
                           1e-7,
                           9.9999995e6,
                           9999999.5,
                           2.5,
                           3.5,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::nan("")};
  for (double value : values) {
    for (int precision : {0, 1, 6, 7, 16, 150}) {
      EXPECT_EQ(Ours(value, precision), Library(value, precision)) << value << " " << precision;
    }
  }
}

// Every float the count line could print, widened to double as the number text does, and
// random doubles of every exponent.
TEST(ScientificText, WritesWhatTheLibraryWritesForRandomValues) {
  // The fixed seed repeats the same values on every run, so the index printed on a failure is
  // enough to find its case.
  std::mt19937_64 random(20261224);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = random();
    double value;
    // Even rounds take the low 32 bits as a float, odd ones all 64 as a double. Raw bit patterns
    // also reach subnormals, infinities and NaNs.
    if (i % 2 == 0) {
      uint32_t float_bits = static_cast<uint32_t>(bits);
      float single;
      std::memcpy(&single, &float_bits, sizeof single);
      value = single;
    } else {
      std::memcpy(&value, &bits, sizeof value);
    }
    // Every fifth value is written with 150 digits, far past the 17 that identify a double, so the
    // digits must be exact; the others use 0 to 24.
    int precision = i % 5 == 0 ? 150 : static_cast<int>(random() % 25);
    ASSERT_EQ(Ours(value, precision), Library(value, precision)) << i;
  }
}

// 1.234500e+03 needs 12 characters and the buffer has 4. As with std::to_chars, the failure
// returns the buffer's end, not the place where writing stopped.
TEST(ScientificText, ReportsATooSmallBuffer) {
  char text[4];
  auto result = dos16::ScientificText(text, text + sizeof text, 1234.5, 6);
  EXPECT_EQ(result.ec, std::errc::value_too_large);
  EXPECT_EQ(result.ptr, text + sizeof text);
}

TEST(Divide64, GivesTheProcessorsQuotientAndRemainder) {
  std::mt19937_64 random(64);
  for (int i = 0; i < 20000; ++i) {
    // The random shift of 0 to 63 bits varies the operands' widths; unshifted, nearly all
    // quotients would be tiny.
    uint64_t dividend = random() >> (random() % 64);
    // Setting the lowest bit keeps the divisor from being zero after a long shift.
    uint64_t divisor = (random() >> (random() % 64)) | 1;
    uint64_t remainder = 0;
    ASSERT_EQ(dos16::DivideUnsigned(dividend, divisor, &remainder), dividend / divisor) << i;
    ASSERT_EQ(remainder, dividend % divisor) << i;
  }
  // The extremes: a quotient that fills all 64 bits, and a divisor larger than the dividend, which
  // leaves the dividend as remainder.
  uint64_t remainder = 0;
  EXPECT_EQ(dos16::DivideUnsigned(~uint64_t{0}, 1, &remainder), ~uint64_t{0});
  EXPECT_EQ(remainder, 0u);
  EXPECT_EQ(dos16::DivideUnsigned(5, ~uint64_t{0}, &remainder), 0u);
  EXPECT_EQ(remainder, 5u);
  // 2^63 does not fit in int64_t, so the magnitude has to be unsigned; negating the minimum as a
  // signed value would overflow.
  EXPECT_EQ(dos16::Magnitude(std::numeric_limits<int64_t>::min()), uint64_t{1} << 63);
  EXPECT_EQ(dos16::Magnitude(-5), 5u);
}

}  // namespace
