// Any command line through each interpreter's parser: it must never crash, hang or read out of
// bounds, and no word grows beyond what the line and its variables can give.
#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/parse_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  static const std::string environment = std::string("PATH=C:\\DOS") + '\0' + "X=a^b c" + '\0' + '\0';
  for (interp::Personality personality : {interp::Personality::Plain, interp::Personality::Ndos}) {
    for (const interp::ParsedCommand& command : interp::ParseLine(personality, line, environment)) {
      // A word never holds more bytes than the line and the longest expansion could give it.
      for (const std::string& word : command.words) {
        if (word.size() > size * (environment.size() + 1)) __builtin_trap();
      }
    }
  }
  return 0;
}
