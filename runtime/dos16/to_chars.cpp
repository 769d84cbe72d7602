// std::to_chars for double: the library's own needs the C library's printf machinery, which a
// DOS program here does not have. The number text asks only for scientific notation.
#include <charconv>

#include "runtime/dos16/scientific_text.h"

namespace std {

to_chars_result to_chars(char* first, char* last, double value, chars_format,
                         int precision) noexcept {
  return dos16::ScientificText(first, last, value, precision);
}

}  // namespace std
