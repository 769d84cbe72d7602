// The scientific text of a double with a given precision, as std::to_chars writes it.
//
// A double is m x 2^e exactly. Its decimal digits are those of the integer m x 2^e (e >= 0) or
// m x 5^-e (e < 0, the point then -e digits from the right), computed in a big integer, so the
// rounding to the asked precision is decided on the exact value, ties to even as the library
// does.
#include "runtime/dos16/scientific_text.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kMantissaBits = 52;
constexpr int kExponentBias = 1075;  // a normal double is (2^52 + fraction) x 2^(field - 1075)
constexpr uint32_t kChunk = 1'000'000'000;  // nine decimal digits per division
constexpr int kChunkDigits = 9;
// 5^1074 x 2^53 has under 2,600 bits; 2^1024 far fewer.
constexpr int kLimbs = 84;
constexpr int kMostDigits = 800;

struct BigNumber {
  uint32_t limbs[kLimbs] = {};  // least significant first
  int used = 0;
};

void SetValue(BigNumber& number, uint64_t value) {
  number.limbs[0] = static_cast<uint32_t>(value);
  number.limbs[1] = static_cast<uint32_t>(value >> 32);
  number.used = number.limbs[1] ? 2 : (number.limbs[0] ? 1 : 0);
}

void MultiplySmall(BigNumber& number, uint32_t factor) {
  uint32_t carry = 0;
  for (int i = 0; i < number.used; ++i) {
    uint64_t product = uint64_t{number.limbs[i]} * factor + carry;
    number.limbs[i] = static_cast<uint32_t>(product);
    carry = static_cast<uint32_t>(product >> 32);
  }
  if (carry) number.limbs[number.used++] = carry;
}

void ShiftLeft(BigNumber& number, int bits) {
  for (; bits >= 31; bits -= 31) MultiplySmall(number, uint32_t{1} << 31);
  if (bits > 0) MultiplySmall(number, uint32_t{1} << bits);
}

// Divides by 10^9 and returns the remainder. The quotient of each step fits 32 bits, so the
// 386's own 64-by-32 division serves.
uint32_t DivideByChunk(BigNumber& number) {
  uint32_t remainder = 0;
  for (int i = number.used - 1; i >= 0; --i) {
    uint32_t quotient;
    asm("divl %4"
        : "=a"(quotient), "=d"(remainder)
        : "a"(number.limbs[i]), "d"(remainder), "r"(kChunk));
    number.limbs[i] = quotient;
  }
  while (number.used > 0 && number.limbs[number.used - 1] == 0) --number.used;
  return remainder;
}

// The decimal digits of the number, most significant first; returns their count.
int DecimalDigits(BigNumber number, char* digits) {
  char reversed[kMostDigits];
  int count = 0;
  while (number.used > 0) {
    uint32_t chunk = DivideByChunk(number);
    for (int i = 0; i < kChunkDigits; ++i) {
      reversed[count++] = static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  while (count > 1 && reversed[count - 1] == '0') --count;
  for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
  return count;
}

// Rounds the digits to `keep`, ties to even; returns true when the carry left the first digit.
bool RoundDigits(char* digits, int count, int keep) {
  if (keep >= count) return false;
  bool above_half = digits[keep] > '5';
  if (digits[keep] == '5') {
    for (int i = keep + 1; i < count; ++i) above_half = above_half || digits[i] != '0';
  }
  bool tie = digits[keep] == '5' && !above_half;
  bool up = above_half || (tie && keep > 0 && (digits[keep - 1] - '0') % 2 == 1);
  if (!up) return false;
  for (int i = keep - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits[0] = '1';
  return true;
}

}  // namespace

namespace dos16 {

std::to_chars_result ScientificText(char* first, char* last, double value, int precision) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  bool negative = (bits >> 63) != 0;
  int field = static_cast<int>((bits >> kMantissaBits) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << kMantissaBits) - 1);

  char text[kMostDigits + 16];
  int length = 0;
  if (negative) text[length++] = '-';
  if (field == 0x7FF) {
    const char* word = mantissa ? "nan" : "inf";
    for (int i = 0; i < 3; ++i) text[length++] = word[i];
  } else {
    if (precision < 0) precision = 6;
    if (precision > kMostDigits - 2) precision = kMostDigits - 2;
    int exponent2 = field == 0 ? 1 - kExponentBias : field - kExponentBias;
    if (field != 0) mantissa |= uint64_t{1} << kMantissaBits;
    char digits[kMostDigits];
    int count = 1;
    int exponent10 = 0;
    digits[0] = '0';
    if (mantissa != 0) {
      BigNumber number;
      SetValue(number, mantissa);
      if (exponent2 >= 0) {
        ShiftLeft(number, exponent2);
      } else {
        for (int i = 0; i < -exponent2; ++i) MultiplySmall(number, 5);
      }
      count = DecimalDigits(number, digits);
      exponent10 = count - 1 + (exponent2 < 0 ? exponent2 : 0);
      if (RoundDigits(digits, count, precision + 1)) ++exponent10;
    }
    text[length++] = digits[0];
    if (precision > 0) text[length++] = '.';
    for (int i = 1; i <= precision; ++i) text[length++] = i < count ? digits[i] : '0';
    text[length++] = 'e';
    text[length++] = exponent10 < 0 ? '-' : '+';
    int magnitude = exponent10 < 0 ? -exponent10 : exponent10;
    if (magnitude >= 100) text[length++] = static_cast<char>('0' + magnitude / 100);
    text[length++] = static_cast<char>('0' + magnitude / 10 % 10);
    text[length++] = static_cast<char>('0' + magnitude % 10);
  }
  if (last - first < length) return {last, std::errc::value_too_large};
  memcpy(first, text, static_cast<size_t>(length));
  return {first + length, std::errc{}};
}

}  // namespace dos16
