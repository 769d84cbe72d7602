// A foreign interpreter for end-to-end runs: a small script in COMSPEC whose DIR answers with a
// listing the test wrote, so that a run meets names our own interpreters never list.
#pragma once

#include <filesystem>
#include <string>

#include "e2e/support/report.h"
#include "support/dos_path.h"
#include "support/run_program.h"

namespace testing_support {

// A listing line of a zero-byte file in the program's own dialect: Plain puts the name in
// columns 1-8 and the extension in 10-12, the size ending in column 22; Ndos the whole name in
// columns 1-12, the size ending in column 21.
inline std::string ZeroByteLine(const Program& program, const std::string& name) {
  std::string line = name;
  if (program.name == kPellaxo.name) {
    line.resize(12, ' ');
    line += "         0";
  } else {
    line.resize(12, ' ');
    line += "        0";
  }
  return line + " 01-01-80  12:00a\r\n";
}

// A foreign interpreter: its DIR writes `listing` into DIR1.LST, whatever it was asked to list;
// every other command does nothing.
inline std::string ForeignInterpreter(const std::filesystem::path& directory,
                                      const std::string& listing) {
  std::filesystem::create_directories(directory);
  WriteFile(directory / "LISTING", listing);
  std::string script = "#!/bin/sh\ncase \"$1\" in\n  \"/C DIR \"*) cat '" +
                       (directory / "LISTING").string() + "' > DIR1.LST ;;\nesac\nexit 0\n";
  WriteFile(directory / "FOREIGN", script);
  std::filesystem::permissions(directory / "FOREIGN", std::filesystem::perms::owner_all);
  return DosPathOf(directory / "FOREIGN");
}

}  // namespace testing_support
