// The number text of a single-precision value: a sign position and at most 7 significant
// digits, in plain notation where that stays short, else with an exponent. A count's text is
// made from the count itself, with whole numbers: the DOS build then needs no coprocessor.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "console/console.h"

namespace pell {
namespace {

constexpr int kSignificantDigits = 7;
constexpr int kPlainLimit = 7;        // plain notation while e + n <= 7 ...
constexpr int kSmallestPlainPower = -7;  // ... and e >= -7
constexpr uint32_t kCarryOut = 10'000'000;  // 7 nines plus one: the carry left the first digit

// A float's value converted to double is exact, and its decimal expansion ends within 150
// digits after the first, so printing that many digits rounds nothing: the digits below are the
// exact ones, and the rounding to 7 digits is decided on the exact value, not on a text that
// was rounded already.
constexpr int kExactDigits = 150;

struct Decimal {
  uint32_t digits = 0;  // D, without trailing zeros
  int count = 0;        // n
  int power = 0;        // e: the rounded magnitude is D x 10^e
};

void DropTrailingZeros(Decimal& rounded) {
  while (rounded.digits % 10 == 0) {
    rounded.digits /= 10;
    --rounded.count;
    ++rounded.power;
  }
}

Decimal RoundToSevenDigits(double magnitude) {
  char text[kExactDigits + 16];
  const char* end = std::to_chars(text, text + sizeof text, magnitude,
                                 std::chars_format::scientific, kExactDigits).ptr;
  // text is "d.ddd...e[+-]xx"; the digits before the eighth decide, the eighth rounds.
  uint32_t digits = static_cast<uint32_t>(text[0] - '0');
  for (int i = 1; i < kSignificantDigits; ++i) digits = digits * 10 + (text[i + 1] - '0');
  int exponent = 0;
  std::string_view exponent_text(text, static_cast<size_t>(end - text));
  exponent_text.remove_prefix(exponent_text.find('e') + 1);
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  if (text[kSignificantDigits + 1] >= '5') ++digits;
  if (digits == kCarryOut) {
    digits /= 10;
    ++exponent;
  }
  Decimal rounded{digits, kSignificantDigits, exponent - (kSignificantDigits - 1)};
  DropTrailingZeros(rounded);
  return rounded;
}

// The single-precision value nearest to a count is the count with its 24 leading bits kept,
// rounded to nearest, ties to even; as a whole number it may be 2^32.
uint64_t NearestSingle(uint32_t count) {
  constexpr int kSignificandBits = 24;
  int dropped = 0;
  while ((count >> dropped) >> kSignificandBits != 0) ++dropped;
  if (dropped == 0) return count;
  const uint32_t half = uint32_t{1} << (dropped - 1);
  const uint32_t rest = count & ((half << 1) - 1);
  uint64_t kept = count >> dropped;
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  return kept << dropped;
}

// A whole number above 0 to 7 significant digits, as RoundToSevenDigits does: the eighth
// digit decides, 5 and above round up.
Decimal RoundWholeToSevenDigits(uint64_t value) {
  int length = 1;
  uint64_t scale = 1;  // 10^(length - 1)
  while (value / scale >= 10) {
    scale *= 10;
    ++length;
  }
  Decimal rounded{static_cast<uint32_t>(value), length, 0};
  if (length > kSignificantDigits) {
    const uint64_t eight = value / (scale / 10'000'000);  // the first eight digits
    rounded.digits = static_cast<uint32_t>(eight / 10) + (eight % 10 >= 5 ? 1 : 0);
    rounded.count = kSignificantDigits;
    rounded.power = length - kSignificantDigits;
    if (rounded.digits == kCarryOut) {
      rounded.digits /= 10;
      ++rounded.power;
    }
  }
  DropTrailingZeros(rounded);
  return rounded;
}

std::string PlainNotation(const std::string& digits, int power) {
  int count = static_cast<int>(digits.size());
  if (power >= 0) return digits + std::string(static_cast<size_t>(power), '0');
  if (power + count > 0) {
    size_t whole = static_cast<size_t>(power + count);
    return digits.substr(0, whole) + "." + digits.substr(whole);
  }
  std::string text(1, '.');
  text.append(static_cast<size_t>(-(power + count)), '0');
  return text + digits;
}

std::string ExponentNotation(const std::string& digits, int power) {
  int exponent = power + static_cast<int>(digits.size()) - 1;
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text.append(1, '.').append(digits, 1);
  text += exponent < 0 ? "E-" : "E+";
  std::string exponent_digits = std::to_string(std::abs(exponent));
  if (exponent_digits.size() < 2) exponent_digits.insert(0, 1, '0');
  return text + exponent_digits;
}

std::string Notation(const Decimal& rounded) {
  std::string digits = std::to_string(rounded.digits);
  bool plain = rounded.power + rounded.count <= kPlainLimit && rounded.power >= kSmallestPlainPower;
  return plain ? PlainNotation(digits, rounded.power) : ExponentNotation(digits, rounded.power);
}

}  // namespace

std::string FormatSingle(float number) {
  std::string sign = std::signbit(number) && number != 0.0f ? "-" : " ";
  if (number == 0.0f) return sign + "0";
  // The program never prints these; a readable text is still better than digits of nothing.
  if (std::isnan(number)) return " NAN";
  if (std::isinf(number)) return sign + "INF";
  return sign + Notation(RoundToSevenDigits(std::fabs(static_cast<double>(number))));
}

std::string FormatCount(uint32_t count) {
  if (count == 0) return " 0";
  return " " + Notation(RoundWholeToSevenDigits(NearestSingle(count)));
}

bool NeedsLineEndFirst(size_t used, size_t length, size_t line_width) {
  return used > 0 && used + length > line_width;
}

}  // namespace pell
