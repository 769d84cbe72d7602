// The keyboard side of the terminal: the key prompt's wait for one key, and the terminal's
// answer to where its cursor stands.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/video/terminal.h"
#include "platform/video/terminal/tty_state.h"

namespace video {
namespace {

constexpr int kInputFd = 0;
constexpr std::string_view kAskCursorPosition = "\x1b[6n";

// One byte from standard input, retried on interruption; nullopt at its end or on an error.
std::optional<uint8_t> ReadByte() {
  for (;;) {
    unsigned char byte = 0;
    ssize_t got = read(kInputFd, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Finds the answer ESC [ row ; column R in what the terminal sent; cuts it out of `input` so
// that only what the user typed stays there.
std::optional<CursorPosition> TakeCursorReport(std::string& input) {
  for (size_t start = input.find('\x1b'); start != std::string::npos;
       start = input.find('\x1b', start + 1)) {
    size_t i = start + 1;
    if (i >= input.size() || input[i] != '[') continue;
    int numbers[2] = {0, 0};
    bool complete = true;
    for (int part = 0; part < 2 && complete; ++part) {
      size_t first_digit = ++i;
      while (i < input.size() && IsDigit(input[i]) && i - first_digit < 5) {
        numbers[part] = numbers[part] * 10 + (input[i] - '0');
        ++i;
      }
      char expected = part == 0 ? ';' : 'R';
      complete = i > first_digit && i < input.size() && input[i] == expected;
    }
    if (!complete) continue;
    input.erase(start, i + 1 - start);
    return CursorPosition{numbers[0], numbers[1]};
  }
  return std::nullopt;
}

// Reads what arrives until the answer is complete or the time is up.
std::optional<CursorPosition> AwaitCursorReport(std::string& input,
                                                std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto position = TakeCursorReport(input)) return position;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    struct pollfd wait_for {kInputFd, POLLIN, 0};
    int ready = poll(&wait_for, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char chunk[64];
    ssize_t got = read(kInputFd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    input.append(chunk, static_cast<size_t>(got));
  }
}

// Keys typed while the answer was awaited go back into the input queue, so the next reader
// still gets them. Kernels that forbid this (TIOCSTI) lose them; nothing better is possible.
void PutBackTypedKeys(const std::string& typed) {
  for (char key : typed) {
    if (ioctl(kInputFd, TIOCSTI, &key) != 0) return;
  }
}

}  // namespace

std::optional<CursorPosition> AskCursorPosition(std::chrono::milliseconds timeout) {
  if (!InputIsTerminal() || !OutputIsTerminal()) return std::nullopt;
  if (!tty::EnterInputMode(tty::InputMode::TerminalReply)) return std::nullopt;
  tty::WriteToTerminal(kAskCursorPosition);
  std::string input;
  std::optional<CursorPosition> position = AwaitCursorReport(input, timeout);
  // Put back while echo is still off: these keys were never shown, and must not be shown twice.
  PutBackTypedKeys(input);
  tty::LeaveInputMode();
  return position;
}

uint8_t FlushAndReadKey() {
  if (!tty::EnterInputMode(tty::InputMode::KeyPress)) return ReadByte().value_or(0);
  tcflush(kInputFd, TCIFLUSH);
  std::optional<uint8_t> key = ReadByte();
  tty::LeaveInputMode();
  return key.value_or(0);
}

}  // namespace video
