// The two personalities of the stand-in interpreter: the plain DOS command interpreter and NDOS.
#pragma once

#include <string_view>

namespace interp {

enum class Personality { Plain, Ndos };

// The personality is the name the program runs under: a base name starting with "ndos" (any
// case) is NDOS, anything else the plain interpreter.
Personality PersonalityForProgramName(std::string_view argv0);

// The file name a personality is installed under, for the COMSPEC it hands on (known when the
// program is built, for a build of one personality).
constexpr std::string_view InstalledName(Personality personality) {
  return personality == Personality::Ndos ? "ndos.com" : "command.com";
}

}  // namespace interp
