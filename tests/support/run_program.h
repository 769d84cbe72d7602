// Starting the real programs from tests, the way a user starts them, and temporary directories.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
  std::string path;                                    // host path of the executable
  std::vector<std::string> args;                       // argv[1..]
  std::filesystem::path working_directory;             // empty: the test's own
  std::optional<std::vector<std::string>> environment; // nullopt: inherit the test's
  std::string stdin_text;                              // fed to standard input, then closed
  std::chrono::seconds timeout{60};                    // killed with SIGKILL after that
  bool exactly_this_program = false;                   // also for a scripted run: see below
};

struct RunResult {
  int exit_code = -1;       // -1 when ended by a signal
  int signal = 0;           // the signal that ended it, if any
  std::string output;       // everything written to standard output
  std::string error_output; // everything written to standard error
};

RunResult RunProgram(const ProgramRun& run);

// The environment of the test process with NAME removed, and with NAME=VALUE entries set.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names);
std::vector<std::string> EnvironmentWith(std::vector<std::string> base,
                                         const std::vector<std::string>& assignments);

// A fresh directory under the system temporary directory, removed with everything in it when
// the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Small file helpers.
void WriteFile(const std::filesystem::path& path, const std::string& content);
std::string ReadFile(const std::filesystem::path& path);
// The names in a directory (not recursive), sorted.
std::vector<std::string> ListNames(const std::filesystem::path& directory);

// Built programs: PELL_BUILD_DIR/name.
std::string BuiltProgram(const std::string& name);
// The test builds of the programs and interpreters, with the scripted DOS linked in (the
// shipped ones have none): PELL_BUILD_DIR/tests/scripted/name. RunProgram starts these by itself
// for a run whose environment holds PELL_SCRIPTED_DOS, for its program and for a COMSPEC that
// names a built interpreter, unless the run asks for exactly this program.
std::string ScriptedBuiltProgram(const std::string& name);

}  // namespace testing_support
