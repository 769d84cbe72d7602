// Every end of a run tells the truth in its exit status: a listing that is not whole (its
// interpreter broken off by Ctrl-C, killed, stopped by a file size limit, or refusing the
// command) ends the run with "File not found" before anything is made; a run that left collected
// files in the source ends with 2; a report that never reached standard output gives 1; and the
// claimed DIR1.LST goes with every end. Both programs, real interpreter runs and real signals on
// real temporary directories, each tree compared whole before and after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support/moves.h"
#include "e2e/support/report.h"
#include "e2e/support/snapshot.h"
#include "support/dos_path.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::CheckOnlyMoves;
using testing_support::DosPathOf;
using testing_support::ExpectErrorReport;
using testing_support::ExpectUnchanged;
using testing_support::FullReport;
using testing_support::kFinding;
using testing_support::kPellaxo;
using testing_support::kPelluxo;
using testing_support::MoveCheck;
using testing_support::Program;
using testing_support::ReadFile;
using testing_support::ReportHead;
using testing_support::RunMover;
using testing_support::RunResult;
using testing_support::Snapshot;
using testing_support::TakeSnapshot;
using testing_support::TargetOf;
using testing_support::TempDir;
using testing_support::WriteFile;
using Clock = std::chrono::steady_clock;

const std::vector<Program> kBothPrograms = {kPellaxo, kPelluxo};
constexpr int kExitAfterError = 1;

// root/src with `files` zero-byte files and one with data, root/dest the current directory.
struct Stage {
  TempDir root;
  fs::path source;
  fs::path destination;
  explicit Stage(int files) : source(root.path() / "src"), destination(root.path() / "dest") {
    fs::create_directory(source);
    fs::create_directory(destination);
    WriteFile(source / "DATA.BIN", "data");
    for (int i = 0; i < files; ++i) WriteFile(source / ("F" + std::to_string(10000 + i)), "");
  }
  std::string Target() const { return TargetOf(source.string()); }
};

// What happens to the run while its interpreter writes the listing.
enum class AtTheListing { SigintToTheGroup, SigkillToTheInterpreter, FileSizeLimit };
constexpr rlim_t kFileSizeLimit = 64 * 1024;  // a tenth of the listing (ulimit -f 64)

// The interpreter the program started, once it has begun to write DIR1.LST (which the program
// claimed empty before it started the interpreter); 0 when the run got past it first.
pid_t InterpreterWritingTheListing(pid_t program, const fs::path& listing) {
  auto give_up = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < give_up) {
    std::error_code error;
    if (fs::file_size(listing, error) > 0 && !error) {
      std::string children = ReadFile("/proc/" + std::to_string(program) + "/task/" +
                                      std::to_string(program) + "/children");
      if (!children.empty()) return static_cast<pid_t>(std::stol(children));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return 0;
}

struct SignalledRun {
  int exit_code = -1;
  std::string output;
  bool signalled = false;  // the signal reached an interpreter that was writing the listing
};

// The program in the destination as the leader of its own process group (so that its
// interpreters can be signalled with it), with `environment`, standard input from /dev/null and
// standard output and error into `output`; under `file_size_limit`, files it and its interpreters
// write may not grow beyond kFileSizeLimit. -1 when it could not be started.
pid_t LaunchInItsOwnGroup(const Program& program, const Stage& stage,
                          std::vector<std::string> environment, const fs::path& output,
                          bool file_size_limit) {
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string path = BuiltProgram(program.file);
  std::string argument = stage.source.string();
  char* argv[] = {path.data(), argument.data(), nullptr};
  std::string directory = stage.destination.string();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    // Inherited by the interpreter: its write past the limit brings SIGXFSZ, which ends it
    // before it could remove the part it wrote.
    struct rlimit limit {
      kFileSizeLimit, kFileSizeLimit
    };
    if (file_size_limit) setrlimit(RLIMIT_FSIZE, &limit);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  if (pid > 0) setpgid(pid, pid);
  return pid;
}

// The program in its own process group, standard output into a file, and at the listing the
// signal of `at`.
SignalledRun RunWithSignalAtTheListing(const Program& program, const Stage& stage,
                                       AtTheListing at) {
  TempDir elsewhere;
  fs::path output = elsewhere.path() / "OUT";
  pid_t pid = LaunchInItsOwnGroup(
      program, stage, testing_support::EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"}), output,
      at == AtTheListing::FileSizeLimit);
  SignalledRun run;
  pid_t interpreter = at == AtTheListing::FileSizeLimit
                          ? 0
                          : InterpreterWritingTheListing(pid, stage.destination / "DIR1.LST");
  if (at == AtTheListing::FileSizeLimit) {
    run.signalled = true;
  } else if (interpreter > 0) {
    run.signalled = at == AtTheListing::SigintToTheGroup ? kill(-pid, SIGINT) == 0
                                                         : kill(interpreter, SIGKILL) == 0;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = ReadFile(output);
  return run;
}

// The listing is large enough that its interpreter is still writing it when the signal comes.
constexpr int kManyFiles = 20000;

// Ctrl-C at the listing reaches the interpreter, whose listing is then not whole; a killed
// interpreter, or one stopped by the file size limit, leaves part of one. Each ends the run with
// "File not found" right after the listing, before anything is made: nothing moved, and the claimed
// DIR1.LST gone with the end.
TEST(RunEnd, ListingBrokenOffBySignalMovesNothing) {
  const std::vector<std::pair<AtTheListing, std::string>> signals = {
      {AtTheListing::SigintToTheGroup, "SIGINT to the group"},
      {AtTheListing::SigkillToTheInterpreter, "SIGKILL to the interpreter"},
      {AtTheListing::FileSizeLimit, "SIGXFSZ at the file size limit"}};
  for (const auto& [at, label] : signals) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(program.name + " " + label);
      Stage stage(kManyFiles);
      Snapshot before = TakeSnapshot(stage.root.path());

      SignalledRun run = RunWithSignalAtTheListing(program, stage, at);

      ASSERT_TRUE(run.signalled) << "the run got past its listing before the signal";
      ExpectErrorReport(run.output, ReportHead(stage.Target()) + std::string(kFinding), program,
                        "File not found");
      EXPECT_EQ(run.exit_code, kExitAfterError);
      ExpectUnchanged(before, stage.root.path());
    }
  }
}

struct EndCase {
  std::string label;
  int files;                     // zero-byte files of the source
  std::vector<std::string> env;  // {I} the interpreter of the other dialect, {F} a foreign one
  int exit_code;
  std::string message;  // an error report's; empty: the run goes to its end
  int moved = 0;        // then: the count line
  bool all_moved = true;
};

// A foreign interpreter whose DIR writes nothing at all into the claimed DIR1.LST.
std::string SilentInterpreter(const fs::path& directory) {
  WriteFile(directory / "SILENT", "#!/bin/sh\nexit 0\n");
  fs::permissions(directory / "SILENT", fs::perms::owner_all);
  return DosPathOf(directory / "SILENT");
}

std::string Fill(std::string text, const Program& program, const fs::path& tools) {
  // The stand-in of the other dialect, installed beside the programs.
  std::string other = program.name == kPellaxo.name ? kPelluxo.interpreter : kPellaxo.interpreter;
  for (auto [mark, value] :
       {std::pair{std::string("{I}"), DosPathOf(fs::path(BuiltProgram(other)))},
        std::pair{std::string("{F}"), SilentInterpreter(tools)}}) {
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 3, value);
  }
  return text;
}

// Each row of the table: the end the run reaches, its exit status, and the tree: unchanged after
// an error end, only moves after a run that went to its end.
TEST(RunEnd, EveryEndHasItsExitStatus) {
  const std::vector<EndCase> cases = {
      {"a complete run", 3, {}, 0, "", 3},
      {"an empty source", 0, {}, 0, "", 0},
      {"the other dialect's interpreter", 3, {"COMSPEC={I}"}, kExitAfterError, "File not found"},
      {"an interpreter that writes nothing into the claimed listing",
       3,
       {"COMSPEC={F}"},
       kExitAfterError,
       "File not found"},
      {"an interpreter stopped by Ctrl-C (scripted)",
       3,
       {"PELL_SCRIPTED_DOS=childend#1=1"},
       kExitAfterError,
       "File not found"},
      {"an interpreter ended after a critical error (scripted)",
       3,
       {"PELL_SCRIPTED_DOS=childend#1=2"},
       kExitAfterError,
       "File not found"},
      {"a read error while collecting",
       3,
       {"PELL_SCRIPTED_DOS=read=5"},
       kExitAfterError,
       "Path/File access error"},
      {"every delete refused: a read-only source",
       3,
       {"PELL_SCRIPTED_DOS=delete@SRC\\F=5"},
       2,
       "",
       0,
       false},
      {"one delete refused", 3, {"PELL_SCRIPTED_DOS=delete@F10001=5"}, 2, "", 2, false},
  };
  for (const EndCase& c : cases) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(c.label + " (" + program.name + ")");
      Stage stage(c.files);
      TempDir tools;
      std::vector<std::string> env;
      for (const std::string& entry : c.env) env.push_back(Fill(entry, program, tools.path()));
      Snapshot before = TakeSnapshot(stage.root.path());

      RunResult result = RunMover(program, stage.destination, stage.source.string(), env);

      EXPECT_EQ(result.exit_code, c.exit_code) << result.output;
      if (!c.message.empty()) {
        ExpectErrorReport(result.output, ReportHead(stage.Target()) + std::string(kFinding),
                          program, c.message);
        ExpectUnchanged(before, stage.root.path());
        continue;
      }
      MoveCheck check = CheckOnlyMoves(before, TakeSnapshot(stage.root.path()), "src", "dest");
      EXPECT_EQ(check.faults, std::vector<std::string>{});
      EXPECT_EQ(check.moved, c.moved);
      EXPECT_EQ(check.created, c.files);
      if (c.all_moved) {
        EXPECT_EQ(result.output, FullReport(program, stage.Target(), c.moved));
      }
    }
  }
}

// A run that failed after its claim (a read error, no memory for the names) takes its
// DIR1.LST with it, so the next run in that directory moves the files instead of meeting
// "File already exists".
TEST(RunEnd, FailedRunLeavesNoListingForTheNextRun) {
  const std::vector<std::pair<std::string, std::string>> failures = {
      {"read=5", "Path/File access error"}, {"bulkstorage#3=8", "Out of string space"}};
  constexpr int kFiles = 300;
  for (const auto& [rules, message] : failures) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(rules + " (" + program.name + ")");
      Stage stage(kFiles);
      Snapshot before = TakeSnapshot(stage.root.path());

      RunResult failed = RunMover(program, stage.destination, stage.source.string(),
                                  {"PELL_SCRIPTED_DOS=" + rules});
      ExpectErrorReport(failed.output, ReportHead(stage.Target()) + std::string(kFinding), program,
                        message);
      EXPECT_EQ(failed.exit_code, kExitAfterError);
      ExpectUnchanged(before, stage.root.path());

      RunResult next = RunMover(program, stage.destination, stage.source.string());
      EXPECT_EQ(next.output, FullReport(program, stage.Target(), kFiles));
      EXPECT_EQ(next.exit_code, 0);
      MoveCheck check = CheckOnlyMoves(before, TakeSnapshot(stage.root.path()), "src", "dest");
      EXPECT_EQ(check.faults, std::vector<std::string>{});
      EXPECT_EQ(check.moved, kFiles);
    }
  }
}

// A report that cannot be written (standard output on a full device, or closed) does not stop
// the run, which moves everything as it would; its exit status says the report was lost.
TEST(RunEnd, LostReportGivesExitStatusOne) {
  const std::vector<std::pair<std::string, std::string>> outputs = {
      {"a full device", "> /dev/full"}, {"a closed handle", ">&-"}};
  constexpr int kFiles = 3;
  for (const auto& [label, redirection] : outputs) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(label + " (" + program.name + ")");
      Stage stage(kFiles);
      Snapshot before = TakeSnapshot(stage.root.path());
      testing_support::ProgramRun run;
      run.path = "/bin/sh";
      run.args = {"-c", "exec \"$0\" \"$1\" " + redirection, BuiltProgram(program.file),
                  stage.source.string()};
      run.working_directory = stage.destination;
      run.environment = testing_support::EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"});

      RunResult result = testing_support::RunProgram(run);

      EXPECT_EQ(result.exit_code, kExitAfterError);
      EXPECT_EQ(result.error_output, "");
      MoveCheck check = CheckOnlyMoves(before, TakeSnapshot(stage.root.path()), "src", "dest");
      EXPECT_EQ(check.faults, std::vector<std::string>{});
      EXPECT_EQ(check.moved, kFiles);
    }
  }
}

// SIGTERM or SIGHUP while the listing is written ends the program by the signal (no report),
// and the claimed DIR1.LST goes with it, as with every other end; nothing else changed. The
// interpreter (a foreign one that writes part of a listing and then waits) is left to finish.
TEST(RunEnd, EndBySigtermOrSighupRemovesTheListingFile) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(program.name + (signal_number == SIGTERM ? " SIGTERM" : " SIGHUP"));
      Stage stage(3);
      TempDir tools;
      WriteFile(tools.path() / "SLOW",
                "#!/bin/sh\ncase \"$1\" in\n  \"/C DIR \"*) printf 'PART' > DIR1.LST; sleep 2 ;;\n"
                "esac\nexit 0\n");
      fs::permissions(tools.path() / "SLOW", fs::perms::owner_all);
      Snapshot before = TakeSnapshot(stage.root.path());
      TempDir elsewhere;
      fs::path output = elsewhere.path() / "OUT";
      pid_t pid = LaunchInItsOwnGroup(
          program, stage,
          testing_support::EnvironmentWith(
              testing_support::EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"}),
              {"COMSPEC=" + DosPathOf(tools.path() / "SLOW")}),
          output, false);
      ASSERT_GT(pid, 0);
      ASSERT_GT(InterpreterWritingTheListing(pid, stage.destination / "DIR1.LST"), 0);
      kill(pid, signal_number);
      int status = 0;
      waitpid(pid, &status, 0);
      // The interpreter outlived its program; it is not waited for.
      kill(-pid, SIGKILL);

      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
      EXPECT_FALSE(fs::exists(stage.destination / "DIR1.LST"));
      ExpectUnchanged(before, stage.root.path());
    }
  }
}

}  // namespace
