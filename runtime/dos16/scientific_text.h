// The scientific notation of a double, exactly as std::to_chars(first, last, value,
// std::chars_format::scientific, precision) writes it: sign, one digit, the point and
// `precision` digits, "e", the exponent's sign and at least two digits; "inf" and "nan".
#pragma once

#include <charconv>

namespace dos16 {

std::to_chars_result ScientificText(char* first, char* last, double value, int precision);

}  // namespace dos16
