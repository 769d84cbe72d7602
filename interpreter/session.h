// One run of the interpreter: what its command tail asks for, and the command lines it carries out.
#pragma once

#include <string_view>

#include "interpreter/input.h"
#include "interpreter/output.h"
#include "interpreter/parse_line.h"
#include "interpreter/personality.h"

namespace interp {

enum class LineOutcome { Continue, Exit };

// What the tail (the bytes up to its carriage return) asks for: "/C line" runs that line, "/?"
// prints the help text, an empty tail reads command lines from standard input. The environment
// block is asked for only where a line may name a variable: a "/C" line with a `%`, or the lines
// read from standard input; a one-command run without one does not read the block at all.
void RunTail(Personality personality, std::string_view tail,
             std::string_view (*environment_block)());

// Parses one command line and runs its commands in order; EXIT ends the session. A question a
// command asks goes to `console` and is answered from `input`, or from the file of the
// command's own `<`.
LineOutcome RunLine(Personality personality, std::string_view line,
                    std::string_view environment_block, Output& console, Input& input);

// Reads command lines from standard input until EXIT or the end of input, with a prompt
// "C:\PATH>" before each.
void RunInteractive(Personality personality, std::string_view environment_block, Output& console);

// The help text of a personality, documenting its grammar; lines end in CR LF.
std::string_view HelpText(Personality personality);

}  // namespace interp
