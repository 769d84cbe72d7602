// Numbers as the probes write them into their reports. The probes are DOS programs as well, so
// the text is made here by hand rather than through a formatting library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace probe {

// In decimal, without leading zeros.
inline std::string Number(uint32_t value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

// `digits` hexadecimal digits in upper case, with leading zeros.
inline std::string Hex(uint32_t value, int digits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    text[static_cast<size_t>(i)] = kDigits[value & 0xF];
  return text;
}

}  // namespace probe
