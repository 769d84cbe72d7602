/*
 * Starts a child process with its three standard streams on pipes, feeds and drains them in one
 * poll loop so that neither side can block the other, then reaps it and returns its output and how
 * it ended. A run whose environment holds a script entry has its program and COMSPEC swapped for
 * their test builds before the start. The environment builders produce lists that a run can carry,
 * while the directory and file helpers stand apart and share no state with it.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/dos_path.h"

extern char** environ;

namespace testing_support {
namespace {

// The pointers alias the buffers of the strings, so the vector passed in must outlive them and
// stay unchanged. The closing nullptr is how posix_spawn finds the end of argv and envp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

constexpr std::string_view kScriptVariable = "PELL_SCRIPTED_DOS=";
constexpr std::string_view kComspecEntry = "COMSPEC=";
const char* const kScriptedTwins[] = {"pellaxo", "pelluxo", "command.com", "ndos.com"};

bool HoldsScript(const std::vector<std::string>& environment) {
  return std::any_of(environment.begin(), environment.end(),
                     [](const std::string& entry) { return entry.starts_with(kScriptVariable); });
}

// How a host path is written as a DOS path on drive C: (the host root), in upper case.
std::string DosForm(const std::string& host_path) {
  return Upper(DosPathOf(host_path));
}

// A built program's scripted twin, in the form it was named in (host or DOS path); other paths
// stay as they are.
std::string ScriptedTwin(const std::string& path) {
  for (const char* name : kScriptedTwins) {
    // The whole path is compared: with a build directory of /b, /b/pellaxo becomes
    // /b/tests/scripted/pellaxo and C:\B\PELLAXO becomes C:\B\TESTS\SCRIPTED\PELLAXO.
    if (path == BuiltProgram(name)) return ScriptedBuiltProgram(name);
    if (path == DosForm(BuiltProgram(name))) return DosForm(ScriptedBuiltProgram(name));
  }
  return path;
}

}  // namespace

RunResult RunProgram(const ProgramRun& run) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec keeps the original descriptors out of the child; the copies dup2 makes at 0, 1
  // and 2 lack the flag and survive. A child holding the write end of its own input would never
  // see that input end.
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC)) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  std::string cwd = run.working_directory.string();
  // File actions take effect before the exec, so a relative program path is resolved against this
  // directory.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  std::vector<std::string> env_strings;
  if (run.environment) {
    env_strings = *run.environment;
  } else {
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  }
  // Only the test builds have a scripted DOS: a scripted run goes to them, interpreter included.
  std::string path = run.path;
  if (HoldsScript(env_strings) && !run.exactly_this_program) {
    path = ScriptedTwin(path);
    for (std::string& entry : env_strings) {
      if (entry.starts_with(kComspecEntry)) {
        entry = std::string(kComspecEntry) + ScriptedTwin(entry.substr(kComspecEntry.size()));
      }
    }
  }
  std::vector<std::string> argv_strings{path};
  argv_strings.insert(argv_strings.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv = Pointers(argv_strings);
  std::vector<char*> envp = Pointers(env_strings);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copies of the child's ends: with a write end still open here, the
  // reads below would never reach end of file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // posix_spawn returns the error number itself, hence strerror(rc) and not errno.
  if (rc != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    throw std::runtime_error("cannot start " + run.path + ": " + std::strerror(rc));
  }

  // A child may exit without reading its input. With SIGPIPE ignored, the write then fails with
  // EPIPE and the test process lives on; the setting is process-wide and stays after the return.
  signal(SIGPIPE, SIG_IGN);
  SetNonBlocking(in_pipe[1]);
  size_t written = 0;
  if (run.stdin_text.empty()) {
    close(in_pipe[1]);
    in_pipe[1] = -1;
  }
  RunResult result;
  auto deadline = std::chrono::steady_clock::now() + run.timeout;
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    // poll skips negative descriptors and leaves their revents zero, so closed streams keep their
    // slots and the indexes below stay fixed.
    pollfd fds[3] = {{out_open ? out_pipe[0] : -1, POLLIN, 0},
                     {err_open ? err_pipe[0] : -1, POLLIN, 0},
                     {in_pipe[1], POLLOUT, 0}};
    // The wait is recomputed each turn, so steady output cannot stretch the time limit.
    int wait_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now())
                                       .count());
    if (wait_ms <= 0) {
      // Output read so far is kept, and the waitpid below reports SIGKILL as the signal.
      kill(pid, SIGKILL);
      break;
    }
    // An interrupted poll falls through harmlessly: revents start at zero, so nothing below acts.
    if (poll(fds, 3, wait_ms) < 0 && errno != EINTR) break;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      // A closed pipe with no data left can report POLLHUP alone; the read then returns 0 and
      // marks the stream closed.
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.output : result.error_output).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        (i == 0 ? out_open : err_open) = false;
      }
    }
    if (in_pipe[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      // The pipe may take only part of the text: after 65536 of 100000 bytes, the next write
      // starts there with 34464 left.
      ssize_t n = write(in_pipe[1], run.stdin_text.data() + written, run.stdin_text.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n < 0 || written == run.stdin_text.size()) {
        close(in_pipe[1]);
        in_pipe[1] = -1;
      }
    }
  }
  // A child can close both outputs before taking all its input; closing this end lets it see end
  // of input before waitpid blocks on it.
  if (in_pipe[1] >= 0) close(in_pipe[1]);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    bool drop = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      // Comparing the '=' too means PATH drops PATH=/bin but keeps PATHEXT=x.
      return entry.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (!drop) env.push_back(entry);
  }
  return env;
}

std::vector<std::string> EnvironmentWith(std::vector<std::string> base,
                                         const std::vector<std::string>& assignments) {
  for (const std::string& assignment : assignments) {
    // The name keeps its '=', which each assignment must contain. Old entries go before the new
    // one is appended, so the last of two assignments to one name wins.
    std::string name = assignment.substr(0, assignment.find('=') + 1);
    std::erase_if(base, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
    base.push_back(assignment);
  }
  return base;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pell-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // mkdtemp has filled in the pattern in place; canonical then resolves symbolic links in it.
  path_ = std::filesystem::canonical(pattern);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Restore write permission on everything first so that removal cannot fail half-way.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Changing permissions follows links, which could alter a file outside this tree.
    if (!it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  // A failed open leaves the stream failed, so this one check covers it too.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> ListNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string BuiltProgram(const std::string& name) {
#ifdef PELL_BUILD_DIR
  return std::string(PELL_BUILD_DIR) + "/" + name;
#else
  return name;
#endif
}

std::string ScriptedBuiltProgram(const std::string& name) {
  return BuiltProgram("tests/scripted/" + name);
}

}  // namespace testing_support
