// EXEC of real host programs named by DOS paths: what the child receives, how it ends, and
// every way the start is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/exec.h"
#include "platform/dos/extended_error.h"
#include "platform/dos/host/process_host.h"
#include "platform/dos/machine.h"
#include "platform/dos/memory.h"
#include "platform/dos/scripted/script.h"
#include "support/host_directory.h"

namespace {

namespace fs = std::filesystem;
using dos::DosError;
using testing_support::ReadFile;
using namespace std::string_literals;

// A count byte, the characters, the carriage return.
std::string TailOf(std::string_view characters) {
  return static_cast<char>(characters.size()) + std::string(characters) + "\r";
}

class ExecTest : public testing_support::InHostDirectory {
 protected:
  void SetUp() override {
    InHostDirectory::SetUp();
    dos::host::ResetArena();
    dos::host::ResetMachine();
    dos::host::SetEnvironmentBlock("PATH=/usr/bin:/bin\0\0"s);
  }
  void TearDown() override {
    signal(SIGINT, SIG_DFL);
    dos::host::ResetMachine();
    dos::host::ResetArena();
    InHostDirectory::TearDown();
  }

  // A shell script in the test directory, executable by its owner, as DOS path "PROBE".
  std::string Probe(const std::string& body) {
    Touch("PROBE", "#!/bin/sh\n" + body + "\n");
    fs::permissions(Host("PROBE"), fs::perms::owner_all | fs::perms::group_read);
    return Dos("PROBE");
  }

  DosError Run(std::string_view program, std::string_view characters) {
    std::string tail = TailOf(characters);
    dos::ExecParameters parameters;
    parameters.command_tail = tail;
    return dos::Exec(program, parameters).error();
  }
};

TEST_F(ExecTest, ChildGetsTheTailAsOneArgumentInTheCurrentDirectory) {
  std::string probe = Probe(
      "printf '%s|%s' \"$#\" \"$1\" > ARGS\n"
      "pwd -P > CWD\n"
      "exit 7");
  ASSERT_EQ(Run(probe, "/C DEL  \"A B\";C"), DosError::None);
  EXPECT_EQ(ReadFile(Host("ARGS")), "1|/C DEL  \"A B\";C");
  EXPECT_EQ(ReadFile(Host("CWD")), Host().string() + "\n");
  EXPECT_EQ(dos::GetChildReturnCode().return_code, 7);
  EXPECT_EQ(dos::GetChildReturnCode().type, dos::TerminationType::Normal);

  ASSERT_EQ(Run(probe, ""), DosError::None);
  EXPECT_EQ(ReadFile(Host("ARGS")), "0|");
}

TEST_F(ExecTest, CountByteDecidesHowManyCharactersTheChildGets) {
  std::string probe = Probe("printf '%s' \"$1\" > ARGS");
  dos::ExecParameters parameters;
  parameters.command_tail = "\x03/C DIR\r";
  ASSERT_TRUE(dos::Exec(probe, parameters));
  EXPECT_EQ(ReadFile(Host("ARGS")), "/C ");
}

TEST_F(ExecTest, AFullTailReachesTheChildsOwnStartUnchanged) {
  // "/C " and a command text of 124 characters: the longest tail the interpreter is handed.
  std::string characters = "/C DEL " + std::string(120, 'N');
  ASSERT_EQ(characters.size(), dos::host::kMaxCommandTail);
  std::string probe = Probe("printf '%s' \"$1\" > ARGS");
  ASSERT_EQ(Run(probe, characters), DosError::None);
  std::string received = ReadFile(Host("ARGS"));
  const char* argv[] = {"command.com", received.c_str()};
  EXPECT_EQ(dos::host::BuildCommandTail(2, argv), characters + "\r");
}

// The child's output goes where the program's standard output goes: here, a file.
std::string StandardOutputOf(const std::function<void()>& action, const fs::path& file) {
  int saved = dup(STDOUT_FILENO);
  int target = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(target, STDOUT_FILENO);
  close(target);
  action();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  return ReadFile(file);
}

TEST_F(ExecTest, ChildGetsTheEnvironmentBlockAndTheStandardHandles) {
  dos::host::SetEnvironmentBlock("COMSPEC=C:\\OPT\\COMMAND.COM\0B=two words=2\0X=\x80\xFF\0\0"s);
  std::string output = StandardOutputOf(
      [] { EXPECT_EQ(dos::Exec("C:\\usr\\bin\\env", dos::ExecParameters{}).error(), DosError::None); },
      Host("OUT"));
  EXPECT_EQ(output, "COMSPEC=C:\\OPT\\COMMAND.COM\nB=two words=2\nX=\x80\xFF\n");
  EXPECT_EQ(dos::GetChildReturnCode().return_code, 0);
}

TEST_F(ExecTest, RefusesWhatCannotBeStarted) {
  fs::create_directory(Host("SUBDIR"));
  Touch("DATA.TXT", "#!/bin/sh\n");
  fs::permissions(Host("DATA.TXT"), fs::perms::owner_read | fs::perms::owner_write |
                                        fs::perms::group_exec | fs::perms::others_exec);
  Touch("JUNK.EXE", "\x01\x02 no program\n");
  fs::permissions(Host("JUNK.EXE"), fs::perms::owner_all);
  struct Case {
    std::string program;
    DosError error;
  };
  const std::vector<Case> cases = {
      {Dos("MISSING.COM"), DosError::FileNotFound},
      {Dos("NODIR\\COMMAND.COM"), DosError::PathNotFound},
      {"D:\\COMMAND.COM", DosError::InvalidDrive},
      {Dos("SUBDIR"), DosError::AccessDenied},
      {Dos("DATA.TXT"), DosError::AccessDenied},  // no execute bit for its owner
      {"NUL", DosError::AccessDenied},
      {Dos("JUNK.EXE"), DosError::BadFormat},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.program, "/C DIR"), c.error) << c.program;
    EXPECT_EQ(dos::GetExtendedError().code, static_cast<uint16_t>(c.error)) << c.program;
  }
}

// 4Dh tells how the child ended: AH its termination type, AL its return code (0 for a child that
// a signal ended). Only SIGINT is Ctrl-C; every other signal reads as a critical error's abort.
TEST_F(ExecTest, ChildEndTellsHowTheChildEnded) {
  struct Case {
    std::string body;
    dos::TerminationType type;
    uint8_t return_code;
  };
  const std::vector<Case> cases = {
      {"exit 0", dos::TerminationType::Normal, 0},
      {"exit 3", dos::TerminationType::Normal, 3},
      {"kill -INT $$", dos::TerminationType::CtrlC, 0},
      {"kill -KILL $$", dos::TerminationType::CriticalError, 0},
      {"kill -XFSZ $$", dos::TerminationType::CriticalError, 0},
      {"kill -TERM $$", dos::TerminationType::CriticalError, 0},
  };
  dos::SetBreakChecking(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ASSERT_EQ(Run(Probe(c.body), ""), DosError::None);
    EXPECT_EQ(dos::GetChildReturnCode().type, c.type);
    EXPECT_EQ(dos::GetChildReturnCode().return_code, c.return_code);
  }
}

TEST_F(ExecTest, ScriptedAnswerStartsNothing) {
  std::string probe = Probe("echo ran > RAN");
  ASSERT_TRUE(dos::script::LoadRules("exec@probe=8"));
  EXPECT_EQ(Run(probe, "/C DIR"), DosError::NotEnoughMemory);
  EXPECT_EQ(dos::GetExtendedError().code, 8);
  EXPECT_FALSE(fs::exists(Host("RAN")));
}

TEST_F(ExecTest, ChildThatDoesNotFitInFreeMemoryIsNotStarted) {
  std::string probe = Probe("echo ran > RAN");
  uint16_t largest = dos::ResizeProgramBlock(0xFFFF).paragraphs;
  ASSERT_TRUE(dos::ResizeProgramBlock(largest).error == DosError::None);
  EXPECT_EQ(Run(probe, ""), DosError::NotEnoughMemory);
  EXPECT_FALSE(fs::exists(Host("RAN")));

  // Memory given back lets the child run.
  ASSERT_TRUE(dos::ResizeProgramBlock(dos::ProgramMinimumParagraphs()).error == DosError::None);
  EXPECT_EQ(Run(probe, ""), DosError::None);
  EXPECT_TRUE(fs::exists(Host("RAN")));
}

TEST_F(ExecTest, CtrlCIsTheChildsWhileItRuns) {
  // Checking off: this program ignores SIGINT, yet the child gets the default action.
  dos::SetBreakChecking(false);
  ASSERT_EQ(Run(Probe("kill -INT $$\necho survived > RAN"), ""), DosError::None);
  EXPECT_FALSE(fs::exists(Host("RAN")));
  EXPECT_EQ(dos::GetChildReturnCode().return_code, 0);
  EXPECT_EQ(dos::GetChildReturnCode().type, dos::TerminationType::CtrlC);  // broken off

  // Checking on: a Ctrl-C meant for the child does not end this program while it waits.
  dos::SetBreakChecking(true);
  ASSERT_EQ(Run(Probe("kill -INT $PPID\necho waited > RAN"), ""), DosError::None);
  EXPECT_TRUE(fs::exists(Host("RAN")));
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // and afterwards SIGINT is as it was
}

}  // namespace

namespace {

void CountSignal(int) {}

// The bits of a signal mask line of /proc/<pid>/status ("SigIgn:\t0000000000000001").
uint64_t MaskLine(const std::string& status, const std::string& name) {
  size_t at = status.find(name + ":\t");
  if (at == std::string::npos) return 0;
  return std::stoull(status.substr(at + name.size() + 2, 16), nullptr, 16);
}
uint64_t Bit(int signal_number) { return uint64_t{1} << (signal_number - 1); }

// The child starts with no handler of this program (a signal this program catches has its
// default action there), an ignored signal stays ignored (as under nohup), Ctrl-C has its default
// action, and nothing is blocked.
TEST_F(ExecTest, ChildStartsWithDefaultActionsAndKeepsWhatIsIgnored) {
  struct sigaction catching {}, previous_term {}, previous_hup {};
  catching.sa_handler = CountSignal;
  sigemptyset(&catching.sa_mask);
  sigaction(SIGTERM, &catching, &previous_term);
  signal(SIGHUP, SIG_IGN);
  sigaction(SIGHUP, nullptr, &previous_hup);
  dos::SetBreakChecking(false);
  sigset_t blocked, previous_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigprocmask(SIG_BLOCK, &blocked, &previous_mask);

  ASSERT_EQ(Run(Probe("cat /proc/self/status > STATUS"), ""), DosError::None);
  std::string status = ReadFile(Host("STATUS"));
  EXPECT_EQ(MaskLine(status, "SigCgt") & Bit(SIGTERM), 0u) << status;
  EXPECT_EQ(MaskLine(status, "SigIgn") & (Bit(SIGTERM) | Bit(SIGINT)), 0u) << status;
  EXPECT_NE(MaskLine(status, "SigIgn") & Bit(SIGHUP), 0u) << status;
  EXPECT_EQ(MaskLine(status, "SigBlk"), 0u) << status;

  // This program's own dispositions and mask are as they were.
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, CountSignal);
  sigset_t mask;
  sigprocmask(SIG_SETMASK, &previous_mask, &mask);
  EXPECT_TRUE(sigismember(&mask, SIGUSR1));
  sigaction(SIGTERM, &previous_term, nullptr);
  signal(SIGHUP, SIG_DFL);
}

}  // namespace
