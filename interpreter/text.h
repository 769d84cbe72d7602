// Small byte-string helpers of the interpreter. DOS compares names ASCII-case-insensitively and
// leaves bytes 80h-FFh alone, so none of these consult a locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace interp {

char AsciiUpper(char c);
std::string AsciiUpper(std::string_view text);
// Whether `size` bytes at `a` and at `b` are the same but for the case of ASCII letters.
bool SameIgnoringCase(const char* a, const char* b, size_t size);
// Texts of unequal length differ at once, without a call: a command's verb is held against
// each verb the interpreter knows.
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameIgnoringCase(a.data(), b.data(), a.size());
}
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// Decimal digits of a number, without any grouping.
std::string DecimalText(uint64_t number);
// `text` with blanks in front (right-aligned) or behind (left-aligned) up to `width`; a longer
// text is returned whole.
std::string RightAligned(std::string_view text, size_t width);
std::string LeftAligned(std::string_view text, size_t width);

}  // namespace interp
