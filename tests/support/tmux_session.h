// A real terminal for tests: a detached tmux session of 80 columns and 25 rows running one
// shell command line, whose screen, cursor and exit can be read back.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class TmuxSession {
 public:
  // Starts `command` (a /bin/sh command line) in `working_directory`. The pane stays after the
  // command ends, so its last screen and cursor can be read.
  TmuxSession(const std::string& command, const std::filesystem::path& working_directory,
              int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The visible rows, trailing blanks removed.
  std::vector<std::string> Screen() const;
  // Waits until some row holds `text`; false on timeout.
  bool WaitForText(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  // Waits until the last row that holds anything is `text` (a program waiting at its prompt or
  // question): what is typed before then would stand in front of it, echoed by the terminal.
  bool WaitForLastRow(const std::string& text,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  // Waits until the command has ended; its exit status, or -1 on timeout.
  int WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  bool CursorVisible() const;
  // Cursor position, 0-based column and row.
  std::pair<int, int> Cursor() const;
  // Keys in tmux send-keys syntax ("x", "Enter"); literal text with SendText.
  void SendKeys(const std::string& keys) const;
  void SendText(const std::string& text) const;
  // The process id of the pane's command.
  int PanePid() const;

  static bool Available();

 private:
  // Polls the screen until `holds(rows)`; false on timeout.
  bool WaitForScreen(const std::function<bool(const std::vector<std::string>&)>& holds,
                     std::chrono::milliseconds timeout) const;
  std::string Query(const std::string& format) const;
  std::string Tmux(const std::vector<std::string>& args) const;
  std::string socket_;
  std::filesystem::path config_;
  std::filesystem::path status_file_;
};

// The rows down to the last one that holds anything.
inline std::vector<std::string> UsedRows(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace testing_support

// Terminal tests need tmux; without it they are skipped, not failed.
#define SKIP_WITHOUT_TMUX() \
  if (!testing_support::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed"
