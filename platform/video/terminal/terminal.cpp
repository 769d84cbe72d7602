// The terminal on standard output as the DOS text screen: escape sequences for the cursor, the
// glyphs of the screen font, and the settings that must be given back however the process ends.
#include "platform/video/terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/video/terminal/code_page.h"
#include "platform/video/terminal/tty_state.h"

namespace video {
namespace {

constexpr int kInputFd = 0;
constexpr int kOutputFd = 1;
constexpr int kDefaultRows = 25;

constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kHideCursor = "\x1b[?25l";

// What the end handlers need; only plain data, read inside a signal handler.
struct TerminalState {
  struct termios saved_input {};
  volatile sig_atomic_t input_mode_changed = 0;
  bool end_handlers_installed = false;
  // The signals given the end handler: one ignored at the start keeps being ignored.
  bool catches_term = false;
  bool catches_hup = false;
  std::string* capture = nullptr;
};

TerminalState& State() {
  static TerminalState state;
  return state;
}

void WriteAllToFd(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // the screen takes what it takes; nothing to report to
    bytes += written;
    count -= static_cast<size_t>(written);
  }
}

// Async-signal-safe only: write(2), tcsetattr(3) and raise(3).
void EndOnSignal(int signal_number) {
  WriteAllToFd(kOutputFd, kShowCursor.data(), kShowCursor.size());
  if (State().input_mode_changed) tcsetattr(kInputFd, TCSANOW, &State().saved_input);
  // The handler was installed with SA_RESETHAND and SA_NODEFER: this ends the process with the
  // signal's own default action, so the parent sees how it ended.
  raise(signal_number);
}

// Whether the handler is now in place.
bool InstallEndHandler(int signal_number) {
  struct sigaction previous {};
  sigaction(signal_number, nullptr, &previous);
  // A signal ignored by whoever started us (nohup) stays ignored.
  if (previous.sa_handler == SIG_IGN) return false;
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  return sigaction(signal_number, &action, nullptr) == 0;
}

std::string Sequence(std::string_view introducer, int number, char final_byte) {
  std::string text(introducer);
  text += std::to_string(number);
  text += final_byte;
  return text;
}

}  // namespace

namespace tty {

void InstallEndHandlers() {
  if (State().end_handlers_installed || State().capture != nullptr) return;
  State().end_handlers_installed = true;
  State().catches_term = InstallEndHandler(SIGTERM);
  State().catches_hup = InstallEndHandler(SIGHUP);
}

bool EnterInputMode(InputMode mode) {
  struct termios settings {};
  if (tcgetattr(kInputFd, &settings) != 0) return false;
  InstallEndHandlers();
  State().saved_input = settings;
  State().input_mode_changed = 1;
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  if (mode == InputMode::KeyPress) {
    // DOS function 07h reads Ctrl-C as a key; with break checking off nothing else would.
    settings.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    settings.c_cc[VMIN] = 1;
  } else {
    settings.c_cc[VMIN] = 0;
  }
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(kInputFd, TCSANOW, &settings) != 0) {
    State().input_mode_changed = 0;
    return false;
  }
  return true;
}

void LeaveInputMode() {
  if (!State().input_mode_changed) return;
  tcsetattr(kInputFd, TCSANOW, &State().saved_input);
  State().input_mode_changed = 0;
}

void WriteToTerminal(std::string_view bytes) {
  if (State().capture != nullptr) {
    State().capture->append(bytes);
    return;
  }
  WriteAllToFd(kOutputFd, bytes.data(), bytes.size());
}

}  // namespace tty

bool InputIsTerminal() { return isatty(kInputFd) == 1; }
bool OutputIsTerminal() { return isatty(kOutputFd) == 1; }

void PutGlyphs(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char byte : bytes) code_page::AppendGlyph(text, static_cast<uint8_t>(byte));
  tty::WriteToTerminal(text);
}

// CR LF rather than the terminal's autowrap: after the 80th character a terminal waits with
// the cursor on the last column, and CR LF from there moves down exactly one row.
void NextLine() { tty::WriteToTerminal("\r\n"); }
void Bell() { tty::WriteToTerminal("\a"); }
void HomeCursor() { tty::WriteToTerminal("\x1b[H"); }
void ClearScreen() { tty::WriteToTerminal("\x1b[H\x1b[2J"); }
void MoveCursorToColumn(int column) { tty::WriteToTerminal(Sequence("\x1b[", column, 'G')); }
void MoveCursorUp() { tty::WriteToTerminal("\x1b[A"); }
void MoveCursorDown() { tty::WriteToTerminal("\x1b[B"); }
void ResetAttribute() { tty::WriteToTerminal("\x1b[0m"); }

void HideCursor() {
  tty::InstallEndHandlers();
  tty::WriteToTerminal(kHideCursor);
}

void ShowCursor() { tty::WriteToTerminal(kShowCursor); }

int LineWidth() {
  return 80;
}

int ScreenRows() {
  struct winsize size {};
  if (ioctl(kOutputFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) return kDefaultRows;
  return size.ws_row;
}

bool CatchesSignal(int signal_number) {
  if (signal_number == SIGTERM) return State().catches_term;
  if (signal_number == SIGHUP) return State().catches_hup;
  return false;
}

void CaptureOutput(std::string* sink) { State().capture = sink; }

}  // namespace video
