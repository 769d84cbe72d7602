// The race helper (tests/e2e/tools/race_helper.cpp) running beside a test: started, waited for
// until its watch is in place, and stopped by closing its standard input.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/run_program.h"

extern char** environ;

namespace testing_support {

class Watcher {
 public:
  explicit Watcher(std::vector<std::string> args) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    args.insert(args.begin(), BuiltProgram("tests/pell_race_helper"));
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    to_helper_ = in[1];
    from_helper_ = out[0];
    if (rc != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot start the race helper");
    }
    signal(SIGPIPE, SIG_IGN);
    if (NextLine() != "ready") throw std::runtime_error("the race helper did not get ready");
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;
  ~Watcher() { Finish(); }

  // Tells the helper the run is over and returns its last line.
  std::string Finish() {
    if (pid_ < 0) return last_;
    close(to_helper_);
    std::string line = NextLine();
    while (!line.empty()) {
      last_ = line;
      line = NextLine();
    }
    close(from_helper_);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return last_;
  }

 private:
  // One line of the helper's output without its line end; empty at its end or after 30 s.
  std::string NextLine() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (true) {
      size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd fd = {from_helper_, POLLIN, 0};
      if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) return "";
      char chunk[512];
      ssize_t n = read(from_helper_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int to_helper_ = -1;
  int from_helper_ = -1;
  std::string buffer_;
  std::string last_;
};

}  // namespace testing_support
