// What a command line asks for before any run: the usage text and the version. `pellaxo /?` in
// every build (a `?` is never part of a directory name); in the Linux build also `--help` and
// `--version`, as GNU tools answer them, and the run's options `--dry-run` and `--verbose` in
// front of the source directory. Long options only: `-N` and `-V` are directory names. A
// directory of such a name is still reached as `./--help` or `./--dry-run`.
#pragma once

#include <string>
#include <string_view>

#include "mover/run_options.h"

namespace pell {

enum class TailRequest { Run, Usage, Version };

// The options at the front of the command tail, each a word of its own; the first other word
// begins the source directory. None on DOS.
RunOptions OptionsOfTail(std::string_view command_tail);

// The command tail, blanks before and after it left out, compared whole.
TailRequest RequestOfTail(std::string_view command_tail);

// What the usage text names for one program.
struct ProgramFacts {
  std::string_view command;      // as it is typed: "pellaxo"
  std::string_view interpreter;  // the interpreter whose listing it reads: "COMMAND.COM"
};

std::string UsageText(const ProgramFacts& program);
std::string VersionText(const ProgramFacts& program);

// When the process's command tail asks for the usage text or the version (after the options):
// prints it to standard output and ends the process with exit status 0, before anything else
// of the run. Otherwise returns and the run begins.
void AnswerUsageRequest(const ProgramFacts& program, const RunOptions& options);

}  // namespace pell
