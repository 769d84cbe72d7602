// 4B00h, load and execute: the child is a host executable named by a DOS path, started with
// posix_spawn and waited for; 4Dh reports how it ended.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/host.h"
#include "platform/dos/process.h"
#include "platform/dos/process_host.h"
#include "platform/dos/script.h"

extern char** environ;

namespace dos {
namespace {

uint8_t g_child_return_code = 0;

DosResult<void> Refuse(DosError error) {
  RecordExtendedError(static_cast<uint16_t>(error));
  return error;
}

// The DOS answer for a host executable that cannot be started. What only EXEC meets is answered
// here; the rest is the file services' table.
DosError ErrorForSpawn(int error_number) {
  switch (error_number) {
    case ENOMEM: return DosError::NotEnoughMemory;
    case E2BIG: return DosError::BadEnvironment;
    case ENOEXEC: return DosError::BadFormat;
    default: return host::ErrorForErrno(error_number);
  }
}

// The executable behind a DOS path, or why there is none to run.
DosResult<std::string> FindExecutable(std::string_view program) {
  DosResult<host::ResolvedPath> resolved = host::Resolve(program);
  if (!resolved) return resolved.error();
  if (!resolved->exists) return DosError::FileNotFound;
  // A device or a directory is no program; nor is a file its owner may not execute.
  struct stat status;
  if (resolved->device != host::DeviceKind::None || resolved->is_directory ||
      stat(resolved->host_path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      (status.st_mode & S_IXUSR) == 0) {
    return DosError::AccessDenied;
  }
  return resolved->host_path;
}

// The characters of a tail (count byte, characters, carriage return): the count decides, as far
// as the bytes and the PSP's 127 reach.
std::string_view TailCharacters(std::string_view tail) {
  if (tail.empty()) return {};
  size_t count = static_cast<uint8_t>(tail[0]);
  if (count > host::kMaxCommandTail) count = host::kMaxCommandTail;
  std::string_view characters = tail.substr(1, count);
  // A host argument ends at its first NUL; the rest could not reach the child.
  return characters.substr(0, characters.find('\0'));
}

std::vector<char*> NullEnded(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The return code 4Dh reports. A child ended by a signal was broken off, as by Ctrl-Break, and
// DOS reports return code 0 for that.
uint8_t ReturnCodeOf(int status) {
  return WIFEXITED(status) ? static_cast<uint8_t>(WEXITSTATUS(status)) : 0;
}

struct SpawnSettings {
  posix_spawnattr_t attributes;
  SpawnSettings() {
    posix_spawnattr_init(&attributes);
    // The child gets Ctrl-C's default action and no blocked signals, whatever this program has.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSettings() { posix_spawnattr_destroy(&attributes); }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
};

// Starts the child and waits for it to end; the host errno when it could not be started.
int SpawnAndWait(std::vector<std::string> arguments, std::vector<std::string> environment) {
  std::vector<char*> argv = NullEnded(arguments);
  std::vector<char*> envp = NullEnded(environment);
  SpawnSettings settings;
  // The Ctrl-Break flag is the interpreter's while it runs: this program lets Ctrl-C pass.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &previous);
  pid_t child = 0;
  int error_number = posix_spawn(&child, argv[0], nullptr, &settings.attributes, argv.data(),
                                 envp.data());
  if (error_number == 0) {
    int status = 0;
    pid_t waited = 0;
    do {
      waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    g_child_return_code = waited == child ? ReturnCodeOf(status) : 0;
  }
  sigaction(SIGINT, &previous, nullptr);
  return error_number;
}

}  // namespace

DosResult<void> Exec(std::string_view program, const ExecParameters& parameters) {
  if (std::optional<script::Answer> scripted = script::Intercept(script::Service::Exec, program)) {
    DosError error = script::Apply(*scripted);
    if (error != DosError::None) return error;
    return {};
  }
  DosResult<std::string> executable = FindExecutable(program);
  if (!executable) return Refuse(executable.error());
  // Only the program's own environment exists here; no other segment can be named.
  if (parameters.environment_segment != 0) return Refuse(DosError::BadEnvironment);
  if (host::LargestFreeParagraphs() < host::kChildParagraphs) {
    return Refuse(DosError::NotEnoughMemory);
  }
  std::vector<std::string> arguments{executable.value()};
  std::string_view characters = TailCharacters(parameters.command_tail);
  if (!characters.empty()) arguments.emplace_back(characters);
  int error_number = SpawnAndWait(std::move(arguments), host::EnvironmentEntries(EnvironmentBlock()));
  if (error_number != 0) return Refuse(ErrorForSpawn(error_number));
  return {};
}

uint8_t GetChildReturnCode() { return g_child_return_code; }

}  // namespace dos
