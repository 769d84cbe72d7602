// The program's own process: how it starts with a PSP's command tail, the filename parser of
// its FCBs, and how it ends.
#include "platform/dos/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos/ascii.h"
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

void host::Terminate(uint8_t return_code) {
  std::exit(return_code);
}

void TerminateOld() { Terminate(0); }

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

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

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
