// Small byte-string helpers of the interpreter. DOS compares names ASCII-case-insensitively and
// leaves bytes 80h-FFh alone, so none of these consult a locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace interp {

char AsciiUpper(char c);
std::string AsciiUpper(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// Decimal digits of a number, without any grouping.
std::string DecimalText(uint64_t number);
// `text` with blanks in front (right-aligned) or behind (left-aligned) up to `width`; a longer
// text is returned whole.
std::string RightAligned(std::string_view text, size_t width);
std::string LeftAligned(std::string_view text, size_t width);

}  // namespace interp
