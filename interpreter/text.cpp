/*
 * Case folding and comparison both rest on one ASCII upper-casing call, while the number and
 * column helpers build new strings and leave the caller's bytes untouched.
 */
#include "interpreter/text.h"

#include "platform/dos/ascii.h"
namespace interp {

char AsciiUpper(char c) {
  return dos::ToUpperAscii(c);
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

bool SameIgnoringCase(const char* a, const char* b, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    // Identical bytes settle the test without folding either one.
    if (a[i] != b[i] && dos::ToUpperAscii(a[i]) != dos::ToUpperAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string DecimalText(uint64_t number) {
  // Room for the largest 64-bit value, 18446744073709551615, with no terminator.
  char digits[20];
  size_t count = 0;
  // Testing after the first digit gives "0" for zero; 407 is stored as 7, 0, 4 and read backwards
  // below.
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  std::string text;
  while (count > 0) text.push_back(digits[--count]);
  return text;
}

std::string RightAligned(std::string_view text, size_t width) {
  // Comparing first keeps the unsigned subtraction from wrapping: "42" in width 5 gets three
  // blanks, in width 1 none.
  std::string aligned(text.size() < width ? width - text.size() : 0, ' ');
  aligned.append(text);
  return aligned;
}

std::string LeftAligned(std::string_view text, size_t width) {
  std::string aligned(text);
  if (aligned.size() < width) aligned.append(width - aligned.size(), ' ');
  return aligned;
}

}  // namespace interp
