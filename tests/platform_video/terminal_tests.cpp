// The terminal layer on a real pseudo-terminal: the program runs in a child whose standard
// input and output are the terminal's slave side, and the test plays the terminal and the user
// on the master side.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/video/terminal.h"

namespace video {
namespace {

using namespace std::chrono_literals;

// A child process on a fresh pseudo-terminal.
struct ChildOnTerminal {
  pid_t pid = -1;
  int master = -1;
};

ChildOnTerminal StartOnTerminal(const std::function<int()>& body, const std::string& typed_ahead = "") {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
  if (!typed_ahead.empty()) {
    EXPECT_EQ(write(master, typed_ahead.data(), typed_ahead.size()),
              static_cast<ssize_t>(typed_ahead.size()));
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    dup2(slave, 0);
    dup2(slave, 1);
    close(slave);
    _exit(body());
  }
  close(slave);
  return {pid, master};
}

// Everything the child wrote so far, waiting up to `timeout` for `until` to appear.
std::string ReadUntil(int master, const std::string& until, std::chrono::milliseconds timeout = 5s) {
  std::string seen;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (seen.find(until) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    struct pollfd wait_for {master, POLLIN, 0};
    if (poll(&wait_for, 1, 50) <= 0) continue;
    char chunk[256];
    ssize_t got = read(master, chunk, sizeof chunk);
    if (got <= 0) break;
    seen.append(chunk, static_cast<size_t>(got));
  }
  return seen;
}

// On Linux the master side reports the terminal's settings.
bool EchoOn(int master) {
  struct termios settings {};
  return tcgetattr(master, &settings) == 0 && (settings.c_lflag & ECHO) != 0 &&
         (settings.c_lflag & ICANON) != 0;
}

// Waits until the child has switched echo off, that is, it is waiting for a key.
bool AwaitKeyWait(int master) {
  for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
    if (!EchoOn(master)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

struct Ended {
  int exit_code = -1;
  int signal = 0;
};

Ended WaitForChild(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
  return {WEXITSTATUS(status), 0};
}

TEST(Glyphs, EveryByteShowsAsOneCharacterAndPrintableAsciiAsItself) {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  std::string shown;
  CaptureOutput(&shown);
  PutGlyphs(bytes);
  CaptureOutput(nullptr);
  size_t characters = 0;
  for (char c : shown) characters += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  EXPECT_EQ(characters, 256u);
  for (int byte = 32; byte < 127; ++byte) {
    EXPECT_NE(shown.find(static_cast<char>(byte)), std::string::npos) << byte;
  }
  std::string control;
  CaptureOutput(&control);
  PutGlyphs(std::string("\0\x07\x1b\x7f\xb3\xff", 6));
  CaptureOutput(nullptr);
  // No byte reaches the terminal as a control code: it could move the cursor or ring.
  EXPECT_EQ(control, " \u2022\u2190\u2302\u2502\u00a0");
}

TEST(CursorPosition, ReadsTheTerminalsAnswerAndGivesTheSettingsBack) {
  ChildOnTerminal child = StartOnTerminal([] {
    std::optional<CursorPosition> at = AskCursorPosition(5000ms);
    return at && at->row == 12 && at->column == 34 ? 0 : 1;
  });
  ASSERT_GT(child.pid, 0);
  std::string asked = ReadUntil(child.master, "\x1b[6n");
  EXPECT_NE(asked.find("\x1b[6n"), std::string::npos);
  // A key typed just before the answer is no part of it.
  ASSERT_EQ(write(child.master, "k\x1b[12;34R", 9), 9);
  EXPECT_EQ(WaitForChild(child.pid).exit_code, 0);
  EXPECT_TRUE(EchoOn(child.master));
  close(child.master);
}

TEST(CursorPosition, ATerminalThatNeverAnswersGivesNothing) {
  ChildOnTerminal child = StartOnTerminal([] { return AskCursorPosition(100ms) ? 1 : 0; });
  ASSERT_GT(child.pid, 0);
  ReadUntil(child.master, "\x1b[6n");
  EXPECT_EQ(WaitForChild(child.pid).exit_code, 0);
  EXPECT_TRUE(EchoOn(child.master));
  close(child.master);
}

TEST(FlushAndReadKey, DiscardsTypeAheadAndTakesTheNextKeyCtrlCIncluded) {
  ChildOnTerminal child = StartOnTerminal([] { return FlushAndReadKey(); }, "typed ahead");
  ASSERT_GT(child.pid, 0);
  ASSERT_TRUE(AwaitKeyWait(child.master));
  std::this_thread::sleep_for(100ms);  // the discard follows the switch to no echo
  ASSERT_EQ(write(child.master, "\x03", 1), 1);
  EXPECT_EQ(WaitForChild(child.pid).exit_code, 3);
  EXPECT_TRUE(EchoOn(child.master));
  // Nothing was echoed: neither the type-ahead's discard nor the key shows.
  EXPECT_EQ(ReadUntil(child.master, "never", 200ms).find('^'), std::string::npos);
  close(child.master);
}

TEST(FlushAndReadKey, EndSignalShowsTheCursorAndGivesTheSettingsBack) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    ChildOnTerminal child = StartOnTerminal([] {
      HideCursor();
      return FlushAndReadKey();
    });
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(AwaitKeyWait(child.master));
    kill(child.pid, signal_number);
    EXPECT_EQ(WaitForChild(child.pid).signal, signal_number) << "the signal's own end";
    std::string shown = ReadUntil(child.master, "\x1b[?25h", 2s);
    size_t hidden = shown.find("\x1b[?25l");
    ASSERT_NE(hidden, std::string::npos);
    EXPECT_NE(shown.find("\x1b[?25h", hidden), std::string::npos) << signal_number;
    EXPECT_TRUE(EchoOn(child.master)) << signal_number;
    close(child.master);
  }
}

// A child started by vfork resets exactly the handlers recorded here: SIGTERM's from the first
// hidden cursor on, and SIGHUP's not at all when it was ignored from the start (nohup).
TEST(EndHandlers, AreRecordedForTheSignalsTheyWereGiven) {
  ChildOnTerminal child = StartOnTerminal([] {
    signal(SIGHUP, SIG_IGN);
    int wrong = CatchesSignal(SIGTERM) || CatchesSignal(SIGHUP) ? 1 : 0;
    HideCursor();
    if (!CatchesSignal(SIGTERM)) wrong |= 2;
    if (CatchesSignal(SIGHUP)) wrong |= 4;
    if (CatchesSignal(SIGINT)) wrong |= 8;
    ShowCursor();
    return wrong;
  });
  ASSERT_GT(child.pid, 0);
  (void)ReadUntil(child.master, "\x1b[?25h", 2s);
  EXPECT_EQ(WaitForChild(child.pid).exit_code, 0);
  close(child.master);
}

TEST(FlushAndReadKey, ReadsOneByteFromInputThatIsNoTerminal) {
  struct PipeCase {
    std::string input;
    uint8_t key;
  };
  for (const PipeCase& row : {PipeCase{"zy", 'z'}, PipeCase{"", 0}}) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    ASSERT_EQ(write(pipe_ends[1], row.input.data(), row.input.size()),
              static_cast<ssize_t>(row.input.size()));
    close(pipe_ends[1]);
    int saved_input = dup(0);
    dup2(pipe_ends[0], 0);
    close(pipe_ends[0]);
    uint8_t key = FlushAndReadKey();
    dup2(saved_input, 0);
    close(saved_input);
    EXPECT_EQ(key, row.key);
  }
}

}  // namespace
}  // namespace video
