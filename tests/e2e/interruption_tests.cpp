// Both programs killed with SIGKILL at moments spread over a whole run, sometimes together with
// the interpreter they are waiting for. A move makes each empty copy before it deletes its
// source, so no kill may lose a zero-byte file, touch a file with content or anything outside
// the two directories; and a second run must finish the job.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support/report.h"
#include "e2e/support/snapshot.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Entry;
using testing_support::FullReport;
using testing_support::kListingFile;
using testing_support::kPellaxo;
using testing_support::kPelluxo;
using testing_support::Program;
using testing_support::Snapshot;
using testing_support::TakeSnapshot;
using testing_support::TargetOf;
using Clock = std::chrono::steady_clock;
using testing_support::BuiltProgram;
using testing_support::ListNames;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using Names = std::vector<std::string>;

constexpr int kZeroByteFiles = 300;
constexpr int kMostKills = 30;
constexpr int kFewestKills = 6;
// The listing is over within the first percent of a run; one kill in five lands inside it.
constexpr int kEarlyShare = 5;
constexpr double kEarlySpacing = 0.002;
constexpr auto kOrphanWait = std::chrono::seconds(10);
// A slow build (the sanitizers) makes each run dearer; the kills then spread more thinly over
// the same run, never fewer than kFewestKills of them.
constexpr auto kTimeBudget = std::chrono::seconds(45);

// 300 zero-byte files among files with content and one DOS cannot see, and a bystander
// directory beside them.
struct Stage {
  TempDir root;
  fs::path source = root.path() / "src";
  fs::path destination = root.path() / "dest";
  Names zero_names;
  Names kept_names;  // what the source holds once everything is moved

  Stage() {
    fs::create_directory(source);
    fs::create_directory(destination);
    fs::create_directory(root.path() / "side");
    for (int i = 0; i < kZeroByteFiles; ++i) {
      char name[16];
      // Some names without an extension: the plain listing pads those with blanks.
      std::snprintf(name, sizeof name, i % 5 == 0 ? "N%03d" : "Z%03d.TXT", i);
      zero_names.push_back(name);
      WriteFile(source / name, "");
    }
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>(i * 7));
    WriteFile(source / "DATA.BIN", binary);
    WriteFile(source / "README", "text\r\n\x1a");
    WriteFile(source / "ONE", "1");
    WriteFile(source / "a-long-host-name.text", "");
    WriteFile(root.path() / "side" / "KEEP", "keep");
    WriteFile(root.path() / "side" / "Z.TXT", "");
    kept_names = {"DATA.BIN", "ONE", "README", "a-long-host-name.text"};
    std::sort(zero_names.begin(), zero_names.end());
  }
};

// What one look at the stage found; the totals go into the record.
struct Findings {
  int files_checked = 0;
  uintmax_t bytes_compared = 0;
  int lost = 0;
  int copied = 0;   // zero-byte files standing in the destination
  int deleted = 0;  // zero-byte files gone from the source
  bool listing_left = false;
  bool probe_left = false;
};

// The empty file a run makes, under a name of eight hexadecimal digits that DOS makes up, to
// see whether the source is the current directory. It lives for a few calls only; a kill in
// between leaves it, as it leaves the listing file.
bool IsProbeName(const std::string& name) {
  return name.size() == 8 && name.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// Every zero-byte file stands in the source, the destination or both; every other entry is
// as it was; the destination holds nothing but empty copies and perhaps the listing file and
// the probe.
Findings CheckStage(const Stage& stage, const Snapshot& before) {
  Findings found;
  Snapshot after = TakeSnapshot(stage.root.path());
  std::map<std::string, bool> zero;
  for (const std::string& name : stage.zero_names) zero["src/" + name] = true;
  for (const auto& [path, entry] : before) {
    ++found.files_checked;
    auto now = after.find(path);
    if (zero.contains(path)) {
      std::string copy = "dest/" + fs::path(path).filename().string();
      bool in_source = now != after.end();
      bool in_destination = after.contains(copy);
      if (!in_source) ++found.deleted;
      if (!in_source && !in_destination) {
        ++found.lost;
        ADD_FAILURE() << "lost " << path;
      }
      continue;
    }
    found.bytes_compared += entry.content.size();
    EXPECT_TRUE(now != after.end() && now->second == entry) << "changed or gone: " << path;
  }
  for (const auto& [path, entry] : after) {
    if (before.contains(path)) continue;
    if (path == "dest/" + std::string(kListingFile)) {
      found.listing_left = true;
      continue;
    }
    std::string name = fs::path(path).filename().string();
    if (fs::path(path).parent_path() == "dest" && IsProbeName(name) && entry.content.empty()) {
      EXPECT_FALSE(found.probe_left) << "a second probe " << path;
      found.probe_left = true;
      continue;
    }
    bool is_copy = zero.contains("src/" + fs::path(path).filename().string()) &&
                   fs::path(path).parent_path() == "dest";
    EXPECT_TRUE(is_copy && entry.type == fs::file_type::regular && entry.content.empty())
        << "unexpected " << path << " (" << entry.content.size() << " bytes)";
    ++found.copied;
  }
  return found;
}

std::vector<std::string> ProgramEnvironment() {
  return testing_support::EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"});
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the program in the destination as the leader of its own process group, so that the
// interpreters it starts can be killed with it; output goes nowhere.
pid_t Launch(const Program& program, const Stage& stage) {
  std::vector<std::string> argv_strings{BuiltProgram(program.file), stage.source.string()};
  std::vector<std::string> env_strings = ProgramEnvironment();
  std::vector<char*> argv = Pointers(argv_strings);
  std::vector<char*> envp = Pointers(env_strings);
  std::string directory = stage.destination.string();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid > 0) setpgid(pid, pid);  // also here, so that a kill right away finds the group
  return pid;
}

// The interpreters of a run that were still there when its program died.
struct Orphans {
  int finished = 0;  // ran their command to its end
  int killed = 0;    // died in the middle of it, with the group
};

// Waits for the program and then for every interpreter of its group that outlived it; the
// test process is their subreaper, so they come back to it.
Orphans WaitForGroup(pid_t leader) {
  int status = 0;
  while (waitpid(leader, &status, 0) < 0 && errno == EINTR) {
  }
  Orphans orphans;
  auto deadline = Clock::now() + kOrphanWait;
  while (Clock::now() < deadline) {
    pid_t reaped = waitpid(-leader, &status, WNOHANG);
    if (reaped > 0) {
      ++(WIFSIGNALED(status) ? orphans.killed : orphans.finished);
      continue;
    }
    if (reaped < 0 && errno == ECHILD && kill(-leader, 0) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_NE(kill(-leader, 0), 0) << "an interpreter of the killed run is still running";
  return orphans;
}

Clock::duration FullRun(const Program& program) {
  Stage stage;
  auto start = Clock::now();
  pid_t pid = Launch(program, stage);
  EXPECT_GT(pid, 0);
  WaitForGroup(pid);
  Clock::duration took = Clock::now() - start;
  EXPECT_EQ(ListNames(stage.destination), stage.zero_names) << program.name;
  EXPECT_EQ(ListNames(stage.source), stage.kept_names) << program.name;
  return took;
}

// The run after a kill: the leftover listing file (and probe) are the user's to remove, then the
// program moves whatever the killed run left in the source.
void FinishTheJob(const Program& program, const Stage& stage, const Snapshot& before) {
  fs::remove(stage.destination / kListingFile);
  for (const std::string& name : ListNames(stage.destination)) {
    if (IsProbeName(name)) fs::remove(stage.destination / name);
  }
  size_t remaining = 0;
  for (const std::string& name : stage.zero_names) remaining += fs::exists(stage.source / name);
  testing_support::ProgramRun run;
  run.path = BuiltProgram(program.file);
  run.args = {stage.source.string()};
  run.working_directory = stage.destination;
  run.environment = ProgramEnvironment();
  testing_support::RunResult result = testing_support::RunProgram(run);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, FullReport(program, TargetOf(stage.source.string()), remaining));
  EXPECT_EQ(ListNames(stage.source), stage.kept_names);
  EXPECT_EQ(ListNames(stage.destination), stage.zero_names);
  Findings after = CheckStage(stage, before);
  EXPECT_EQ(after.copied, kZeroByteFiles);
  EXPECT_EQ(after.deleted, kZeroByteFiles);
}

TEST(Interruption, KillAtAnyMomentLosesNothingAndASecondRunFinishes) {
  // Interpreters whose program was killed are handed to this process, which waits for them.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  std::map<std::string, Clock::duration> full_run = {{kPellaxo.name, FullRun(kPellaxo)},
                                                     {kPelluxo.name, FullRun(kPelluxo)}};
  // A kill, the look at the stage and the run that finishes the job cost about two full runs.
  Clock::duration per_kill = 2 * std::max(full_run[kPellaxo.name], full_run[kPelluxo.name]);
  int kills = std::clamp(static_cast<int>(kTimeBudget / per_kill), kFewestKills, kMostKills);
  int early_kills = kills / kEarlyShare;
  int spread_kills = kills - early_kills;
  int group_kills = 0, listings_left = 0, files_checked = 0, lost = 0;
  Orphans orphans;
  uintmax_t bytes_compared = 0;
  for (int k = 0; k < kills; ++k) {
    const Program& program = k % 2 == 0 ? kPellaxo : kPelluxo;
    // Every third kill takes the interpreter with it, in the middle of its command.
    bool whole_group = k % 3 == 1;
    double fraction = k < early_kills ? (k + 1) * kEarlySpacing
                                      : (k - early_kills + 0.5) / spread_kills;
    SCOPED_TRACE(program.name + " killed at " + std::to_string(fraction) +
                 (whole_group ? " with its group" : ""));
    Stage stage;
    Snapshot before = TakeSnapshot(stage.root.path());
    auto at = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                 full_run[program.name] * fraction);
    pid_t pid = Launch(program, stage);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_until(at);
    kill(whole_group ? -pid : pid, SIGKILL);
    Orphans outlived = WaitForGroup(pid);

    Findings found = CheckStage(stage, before);
    std::cout << "kill " << k + 1 << ": " << program.name << " at " << fraction
              << (whole_group ? " (group)" : "") << ": " << found.copied << " copied, "
              << found.deleted << " deleted, listing " << (found.listing_left ? "left" : "gone")
              << ", interpreters: " << outlived.finished << " finished, " << outlived.killed
              << " killed mid-command\n";
    group_kills += whole_group;
    orphans.finished += outlived.finished;
    orphans.killed += outlived.killed;
    listings_left += found.listing_left;
    files_checked += found.files_checked;
    bytes_compared += found.bytes_compared;
    lost += found.lost;
    FinishTheJob(program, stage, before);
  }
  std::cout << "kills: " << kills << " (" << group_kills << " of the group), "
            << "interpreters that finished after their program died: " << orphans.finished
            << ", interpreters killed mid-command: " << orphans.killed << ", listing files left: " << listings_left << ", entries checked: " << files_checked
            << ", bytes compared: " << bytes_compared << ", files lost: " << lost << "\n";
  RecordProperty("kills", kills);
  RecordProperty("group_kills", group_kills);
  RecordProperty("interpreters_finished_after_kill", orphans.finished);
  RecordProperty("interpreters_killed_mid_command", orphans.killed);
  RecordProperty("listing_files_left", listings_left);
  RecordProperty("entries_checked", files_checked);
  RecordProperty("bytes_compared", std::to_string(bytes_compared));
  RecordProperty("files_lost", lost);
  EXPECT_EQ(lost, 0);
}

}  // namespace
