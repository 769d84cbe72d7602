// The program's own process: how it starts with a PSP's command tail and how it ends.
#include "platform/dos/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos/exec.h"
#include "platform/dos/host/delete_handover.h"
#include "platform/dos/host/process_host.h"
#include "platform/dos/host/services.h"

extern char** environ;

namespace dos {
namespace {

std::string& TheCommandTail() {
  static std::string tail(1, host::kTailEnd);
  return tail;
}

}  // namespace

namespace host {

std::string BuildCommandTail(int argc, const char* const* argv) {
  std::string arguments;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) arguments += ' ';
    arguments += argv[i];
  }
  std::string tail;
  // DOS keeps the blank that followed the program name. When the arguments fill the tail exactly
  // (a full tail handed on by our own EXEC arrives as one argument of 127 bytes), the blank is
  // the byte left out: cutting the end instead would take the last character of the command.
  if (!arguments.empty() && arguments.size() != kMaxCommandTail) tail.push_back(' ');
  tail += arguments;
  if (tail.size() > kMaxCommandTail) tail.resize(kMaxCommandTail);
  tail += kTailEnd;
  return tail;
}

}  // namespace host

namespace {

// A standard handle the program was started without stays closed for DOS: what is written to
// it is refused. Its host descriptor is held by /dev/null, open for reading only, so that no file
// the program opens later takes that number and receives what was meant for the closed handle.
void HoldClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one: the ones below it are open by now.
    int held = open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) close(held);
  }
}

}  // namespace

void host::StartProcess(int argc, char** argv, std::string_view shipped_interpreter) {
  HoldClosedStandardDescriptors();
  TheCommandTail() = host::BuildCommandTail(argc, argv);
  host::ReceiveHandOver();
  // Where the program is installed matters only for the COMSPEC it adds; a child started by our
  // own EXEC always inherits one, and need not ask the host.
  std::string executable_directory =
      host::HasComspecEntry(environ) ? std::string() : host::RunningExecutableDirectory();
  host::ProgramDirectory reach = executable_directory.empty()
                                     ? host::ProgramDirectory::MapsBack
                                     : host::ReachOfDirectory(executable_directory);
  host::SetEnvironmentBlock(
      host::BuildEnvironmentBlock(environ, executable_directory, shipped_interpreter, reach));
}

std::string_view CommandTail() { return TheCommandTail(); }

// Any other Linux process may change the directories beside the program.
bool RunsAlone() {
  return false;
}

void host::Terminate(uint8_t return_code) {
  std::exit(return_code);
}

void TerminateOld() { Terminate(0); }

}  // namespace dos
