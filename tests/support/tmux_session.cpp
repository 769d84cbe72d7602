/*
 * Runs a shell command in a detached tmux session on a socket of its own and reads back what a
 * user would see. Every tmux call goes through one helper, which runs the client to its end and
 * returns its output. The waits poll: they take fresh screen captures, or read the status file,
 * until a condition holds or a deadline passes. The destructor kills the server and removes both
 * temporary files.
 */
#include "support/tmux_session.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/run_program.h"

namespace testing_support {
namespace {

const char* kTmux = "/usr/bin/tmux";

// A row of blanks comes out empty, which is how UsedRows tells unused rows at the bottom.
std::string Trimmed(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

}  // namespace

bool TmuxSession::Available() { return access(kTmux, X_OK) == 0; }

TmuxSession::TmuxSession(const std::string& command,
                         const std::filesystem::path& working_directory, int columns, int rows) {
  static std::atomic<int> counter{0};
  // The process id keeps parallel test programs apart, the counter the sessions within one
  // program.
  socket_ = "pell-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  // The options must hold before the pane starts: a status line switched off later would
  // resize the pane under the running command.
  config_ = std::filesystem::temp_directory_path() / (socket_ + ".conf");
  // The shell stays after the command and notes its exit status in a file, so that the last
  // screen and cursor are exactly what the command left.
  status_file_ = std::filesystem::temp_directory_path() / (socket_ + ".status");
  WriteFile(config_, "set -g status off\n");
  Tmux({"-f", config_.string(), "new-session", "-d", "-x", std::to_string(columns), "-y",
        std::to_string(rows), "-c", working_directory.string(), "sh", "-c",
        "sleep 0.2; " + command + "\necho $? > " + status_file_.string() + "; exec sleep 3600"});
}

TmuxSession::~TmuxSession() {
  Tmux({"kill-server"});
  // With an error code, remove reports a failure instead of throwing, which would end the program
  // in a destructor.
  std::error_code ignored;
  std::filesystem::remove(config_, ignored);
  std::filesystem::remove(status_file_, ignored);
}

std::string TmuxSession::Tmux(const std::vector<std::string>& args) const {
  ProgramRun run;
  run.path = kTmux;
  run.args = {"-L", socket_};
  run.args.insert(run.args.end(), args.begin(), args.end());
  run.environment = EnvironmentWith(EnvironmentWithout({"TMUX"}), {"TERM=xterm"});
  run.timeout = std::chrono::seconds(10);
  return RunProgram(run).output;
}

std::string TmuxSession::Query(const std::string& format) const {
  std::string out = Tmux({"display-message", "-p", format});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // The newline tmux prints after the value must go, or comparing with "1" in CursorVisible would
  // fail.
  return out;
}

std::vector<std::string> TmuxSession::Screen() const {
  std::istringstream text(Tmux({"capture-pane", "-p"}));
  std::vector<std::string> rows;
  for (std::string line; std::getline(text, line);) rows.push_back(Trimmed(line));
  return rows;
}

bool TmuxSession::WaitForScreen(const std::function<bool(const std::vector<std::string>&)>& holds,
                                std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The deadline is checked before each look, so a timeout of zero gives false without a capture.
  while (std::chrono::steady_clock::now() < deadline) {
    if (holds(Screen())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool TmuxSession::WaitForText(const std::string& text, std::chrono::milliseconds timeout) const {
  return WaitForScreen(
      [&](const std::vector<std::string>& rows) {
        return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
          return row.find(text) != std::string::npos;
        });
      },
      timeout);
}

bool TmuxSession::WaitForLastRow(const std::string& text, std::chrono::milliseconds timeout) const {
  return WaitForScreen(
      [&](const std::vector<std::string>& rows) {
        std::vector<std::string> used = UsedRows(rows);
        // The whole row must match, and rows are trimmed: a prompt shown as "Name? " is matched by
        // "Name?".
        return !used.empty() && used.back() == text;
      },
      timeout);
}

int TmuxSession::WaitForExit(std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string status = ReadFile(status_file_);
    // The final newline shows that the number is completely written: "3\n" gives 3, while an empty
    // file means polling on.
    if (!status.empty() && status.back() == '\n') return std::stoi(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

bool TmuxSession::CursorVisible() const { return Query("#{cursor_flag}") == "1"; }

std::pair<int, int> TmuxSession::Cursor() const {
  return {std::stoi(Query("#{cursor_x}")), std::stoi(Query("#{cursor_y}"))};
}

void TmuxSession::SendKeys(const std::string& keys) const { Tmux({"send-keys", keys}); }
// With -l, "Enter" is typed as five letters instead of pressing the key.
void TmuxSession::SendText(const std::string& text) const { Tmux({"send-keys", "-l", text}); }

// This is the sh that runs the command line; its closing exec keeps the same id.
int TmuxSession::PanePid() const { return std::stoi(Query("#{pane_pid}")); }

}  // namespace testing_support
