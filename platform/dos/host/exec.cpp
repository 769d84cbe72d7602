// 4B00h, load and execute: the child is a host executable named by a DOS path, started with
// vfork and execve and waited for; 4Dh reports how it ended; 29h parses a name into an FCB.
#include "platform/dos/exec.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/ascii.h"
#include "platform/dos/environment.h"
#include "platform/dos/host/delete_handover.h"
#include "platform/dos/host/file_host.h"
#include "platform/dos/host/host.h"
#include "platform/dos/host/process_host.h"
#include "platform/dos/host/services.h"

extern char** environ;

namespace dos {
namespace {

ChildEnd g_child_end;

// The executable behind a DOS path, or why there is none to run.
DosResult<std::string> FindExecutable(std::string_view program) {
  // An empty name is no program, not the current directory.
  if (program.empty()) return DosError::FileNotFound;
  // A run starts the same interpreter for every file: where it is, is asked once while nothing
  // on its way has changed; whether it is a file its owner may execute, every time.
  struct stat status;
  if (std::optional<host::NamedEntry> named = host::EntryOf(program);
      named && stat(named->host_path.c_str(), &status) == 0 && status.st_dev == named->device &&
      status.st_ino == named->inode) {
    if (!S_ISREG(status.st_mode) || (status.st_mode & S_IXUSR) == 0) return DosError::AccessDenied;
    return named->host_path;
  }
  DosResult<host::ResolvedPath> resolved = host::Resolve(program);
  if (!resolved) return resolved.error();
  if (!resolved->exists) return DosError::FileNotFound;
  // A device or a directory is no program; nor is a file its owner may not execute.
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

// What 4Dh reports. A child ended by SIGINT was broken off by Ctrl-C; any other signal (SIGKILL,
// SIGXFSZ, ...) ended it as DOS ends a program after a critical error's abort. Either way DOS
// reports return code 0.
ChildEnd ChildEndOf(int status) {
  if (WIFEXITED(status)) {
    return ChildEnd{TerminationType::Normal, static_cast<uint8_t>(WEXITSTATUS(status))};
  }
  bool ctrl_c = WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
  return ChildEnd{ctrl_c ? TerminationType::CtrlC : TerminationType::CriticalError, 0};
}

// The signals a handler of this process may catch (the divide-error trap, and the terminal's
// give-back on SIGTERM and SIGHUP); what else is caught is reset by execve itself.
constexpr std::array<int, 3> kCatchableSignals = {SIGFPE, SIGTERM, SIGHUP};

// Those of them that have a handler now: found before vfork, so that the child only resets them.
struct CaughtSignals {
  std::array<int, kCatchableSignals.size()> numbers{};
  size_t count = 0;
};

CaughtSignals SignalsCaughtNow() {
  CaughtSignals caught;
  for (int signal_number : kCatchableSignals) {
    if (host::CatchesSignal(signal_number)) caught.numbers[caught.count++] = signal_number;
  }
  return caught;
}

// In the child of vfork, which runs on this process's memory until execve: no handler of ours
// may run there, so the caught signals go back to their default action before anything is
// unblocked; an ignored one stays ignored (nohup). Ctrl-C gets its default action, the mask is
// emptied, and the child becomes the program. Only system calls from here on.
[[noreturn]] void BecomeChild(char* const* argv, char* const* envp, const CaughtSignals& caught,
                              host::HandOver handed, volatile int* start_error) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (size_t i = 0; i < caught.count; ++i) sigaction(caught.numbers[i], &standard, nullptr);
  sigaction(SIGINT, &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // The file of a delete command, where the program handed one over: copies at the numbers the
  // interpreter looks at, open across execve (the originals are close-on-exec).
  if (handed.record >= 0) {
    dup2(handed.record, host::kHandedRecordFd);
    dup2(handed.directory, host::kHandedDirectoryFd);
  }
  execve(argv[0], argv, envp);
  *start_error = errno;
  _exit(127);
}

// The environment block as execve wants it. Kept while the block stays the same, as it does for
// every command of a run: the entries are not split and copied again for each child.
char* const* ChildEnvironment(std::string_view block) {
  struct Converted {
    std::string block;
    std::vector<std::string> entries;
    std::vector<char*> pointers;
  };
  static Converted converted;
  if (converted.pointers.empty() || converted.block != block) {
    converted.block = block;
    converted.entries = host::EnvironmentEntries(block);
    converted.pointers = NullEnded(converted.entries);
  }
  return converted.pointers.data();
}

// Starts the child and waits for it to end; the host errno when it could not be started. vfork
// rather than posix_spawn: posix_spawn's child sets every one of the 64 signals again, which is
// a tenth of the cost of a start, and a start is made for every moved file.
int SpawnAndWait(std::vector<std::string> arguments, char* const* envp, host::HandOver handed) {
  std::vector<char*> argv = NullEnded(arguments);
  const CaughtSignals caught = SignalsCaughtNow();
  // Nothing is delivered from here until the child has its own dispositions.
  sigset_t all, previous_mask;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &previous_mask);
  // The Ctrl-Break flag is the interpreter's while it runs: this program lets Ctrl-C pass.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &previous);
  volatile int start_error = 0;
  pid_t child = vfork();
  if (child == 0) BecomeChild(argv.data(), envp, caught, handed, &start_error);
  int error_number = child < 0 ? errno : start_error;
  sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
  if (child > 0) {
    int status = 0;
    pid_t waited = 0;
    do {
      waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    g_child_end = waited == child && error_number == 0 ? ChildEndOf(status) : ChildEnd{};
  }
  // With checking off SIGINT was ignored already, and is still.
  if (previous.sa_handler != SIG_IGN) sigaction(SIGINT, &previous, nullptr);
  return error_number;
}

}  // namespace

DosResult<void> host::Exec(std::string_view program, const ExecParameters& parameters) {
  // What the program handed over is for this EXEC's child, or for none.
  const host::HandOver handed = host::TakeHandOver();
  DosResult<std::string> executable = FindExecutable(program);
  if (!executable) return host::Fail(executable.error());
  // Only the program's own environment exists here; no other segment can be named.
  if (parameters.environment_segment != 0) return host::Fail(DosError::BadEnvironment);
  if (host::LargestFreeParagraphs() < host::kChildParagraphs) {
    return host::Fail(DosError::NotEnoughMemory);
  }
  std::vector<std::string> arguments{executable.value()};
  std::string_view characters = TailCharacters(parameters.command_tail);
  if (!characters.empty()) arguments.emplace_back(characters);
  int error_number =
      SpawnAndWait(std::move(arguments), ChildEnvironment(EnvironmentBlock()), handed);
  if (error_number != 0) return host::Fail(host::ErrorForErrno(error_number));
  return {};
}

ChildEnd host::GetChildReturnCode() {
  return g_child_end;
}

// --- 29h ------------------------------------------------------------------------------------

namespace {

constexpr size_t kNameLength = 8;
constexpr size_t kExtensionLength = 3;
constexpr std::string_view kLeadingSeparators = " \t,;=";
// What ends a file name for 29h, besides control characters.
constexpr std::string_view kTerminators = " \t,;=+:.\"/\\[]|<>";

bool IsTerminator(char c) {
  return static_cast<unsigned char>(c) < 0x20 || kTerminators.find(c) != std::string_view::npos;
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Fills `field` from text[position] on, up to the next terminator; characters beyond the field
// are passed over as DOS does. A `*` fills the rest of the field with `?`.
size_t FillField(std::string_view text, size_t position, char* field, size_t length) {
  size_t filled = 0;
  for (; position < text.size() && !IsTerminator(text[position]); ++position) {
    char c = text[position];
    if (c == '*') {
      while (filled < length) field[filled++] = '?';
    } else if (filled < length) {
      field[filled++] = ToUpperAscii(c);
    }
  }
  return position;
}

}  // namespace

size_t ParseFilename(std::string_view text, Fcb& fcb) {
  fcb = Fcb{};
  size_t position = text.find_first_not_of(kLeadingSeparators);
  if (position == std::string_view::npos) return text.size();
  if (position + 1 < text.size() && IsLetter(text[position]) && text[position + 1] == ':') {
    fcb.drive = static_cast<uint8_t>(ToUpperAscii(text[position]) - 'A' + 1);
    position += 2;
  }
  position = FillField(text, position, fcb.name.data(), kNameLength);
  if (position < text.size() && text[position] == '.') {
    position = FillField(text, position + 1, fcb.name.data() + kNameLength, kExtensionLength);
  }
  return position;
}

}  // namespace dos
