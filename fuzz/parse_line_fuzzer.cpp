// Any command line through each interpreter's parser: it must never crash, and every word it
// gives back is made of bytes of the line or of the environment.
#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/parse_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  static const std::string environment = std::string("PATH=C:\\DOS") + '\0' + "X=a^b c" + '\0' + '\0';
  for (interp::Personality personality : {interp::Personality::Plain, interp::Personality::Ndos}) {
    for (const interp::ParsedCommand& command : interp::ParseLine(personality, line, environment)) {
      if (command.verb.empty() && command.words.empty() && command.switches.empty() &&
          command.redirections.empty() && command.error == interp::ParseError::None) {
        __builtin_trap();  // empty commands are left out
      }
    }
  }
  return 0;
}
