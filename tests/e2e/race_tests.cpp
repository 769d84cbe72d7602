// Both programs while another process changes the file system under them, at the moment that
// hurts most, found with inotify by the race helper (tests/e2e/tools/race_helper.cpp):
// - a directory renamed so that the source's DOS name comes to mean another directory, once
//   the delete phase runs;
// - a file with data slipped into the current directory, as a hard link, between the look that
//   finds a name free and the create of that name;
// - the same rename made beneath a bindfs (FUSE) view of the tree, whose changes no inotify
//   watch on the view reports, so that only a fresh look can see them;
// - the source swapped with a directory of files with data in a tight loop for the whole run,
//   on the local disk and beneath a bindfs view;
// - a copy in the current directory removed between the create and the delete phase.
// Every run checks the whole tree afterwards: no file with data is deleted or cut anywhere,
// every zero-byte file still stands in the source or, empty, in the destination, and the count
// line counts what was really moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/support/mounts.h"
#include "e2e/support/moves.h"
#include "e2e/support/report.h"
#include "e2e/support/snapshot.h"
#include "e2e/support/watcher.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_support::AfterRename;
using testing_support::CheckOnlyMoves;
using testing_support::Entry;
using testing_support::kDeleting;
using testing_support::kFinding;
using testing_support::kMoving;
using testing_support::kPellaxo;
using testing_support::kPelluxo;
using testing_support::Mounted;
using testing_support::MoveCheck;
using testing_support::Program;
using testing_support::ReadFile;
using testing_support::ReportHead;
using testing_support::ReportTail;
using testing_support::RunMover;
using testing_support::RunResult;
using testing_support::Snapshot;
using testing_support::TakeSnapshot;
using testing_support::TargetOf;
using testing_support::TempDir;
using testing_support::Watcher;
using testing_support::WriteFile;
using Faults = std::vector<std::string>;

const std::vector<Program> kBothPrograms = {kPellaxo, kPelluxo};
using Clock = std::chrono::steady_clock;

std::string ZeroName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, i % 4 == 0 ? "Z%03d" : "Z%03d.TXT", i);
  return name;
}

// The number of the count line, or -1 when the report does not end with one.
int PrintedCount(const std::string& output, const Program& program) {
  std::string before = program.name + " has moved  ";
  size_t at = output.rfind(before);
  if (at == std::string::npos) return -1;
  int count = -1;
  std::sscanf(output.c_str() + at + before.size(), "%d", &count);
  return count;
}

// What the interpreter said during the delete phase, one entry a line, when the report is
// otherwise whole.
std::vector<std::string> DeletePhaseMessages(const std::string& output, const Program& program,
                                             const std::string& target) {
  std::string head =
      ReportHead(target) + std::string(kFinding) + std::string(kMoving) + std::string(kDeleting);
  int count = PrintedCount(output, program);
  std::string tail = ReportTail(program, count < 0 ? 0 : count);
  EXPECT_TRUE(output.starts_with(head) && output.ends_with(tail)) << output;
  if (!output.starts_with(head) || !output.ends_with(tail) ||
      output.size() < head.size() + tail.size()) {
    return {"<report not as expected>"};
  }
  std::string middle = output.substr(head.size(), output.size() - head.size() - tail.size());
  std::vector<std::string> lines;
  std::istringstream in(middle);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---- A name that changes meaning during the delete phase ----

constexpr int kSourceFiles = 600;
// Through FUSE every delete costs several times as much.
constexpr int kSourceFilesThroughBindfs = 150;
// Runs of each case and program; a run through FUSE costs about four plain ones.
constexpr int kRuns = 4;
constexpr int kRunsThroughBindfs = 2;
// A slow build (the sanitizers) makes each run dearer: the runs of one case and program stop
// when their share of the budget is spent, after one run at least.
constexpr auto kRenameBudget = std::chrono::seconds(10);
constexpr auto kRenameBudgetThroughBindfs = std::chrono::seconds(10);
// Half the runs rename this long after the delete they wait for, at most: about one
// interpreter start, so that the rename may fall anywhere between two delete commands.
constexpr long kMostRenameDelayMicroseconds = 1500;

struct RenameCase {
  std::string label;
  std::string source_parent;  // the host name of the source's parent ("data")
  std::string written;        // how the command tail writes it
  std::string other;          // the host name the other tree is renamed to
  bool other_holds_data;      // the other tree's files hold data, or are empty
  bool source_moves_away;     // the source's parent is renamed to "old" first: a swap
};

const std::vector<RenameCase> kRenameCases = {
    {"a twin DATA appears beside data", "data", "data", "DATA", true, false},
    {"a twin dATA appears beside Data", "Data", "Data", "dATA", true, false},
    {"the source's parent is swapped for another directory", "data", "data", "data", false, true},
};

// root/<parent>/src holds the zero-byte files, root/other/SRC the same names, root/dest is
// the current directory.
struct RenameStage {
  TempDir root;
  int files;
  RenameStage(const RenameCase& c, int file_count) : files(file_count) {
    fs::create_directories(root.path() / c.source_parent / "src");
    fs::create_directories(root.path() / "other" / "SRC");
    fs::create_directory(root.path() / "dest");
    for (int i = 0; i < files; ++i) {
      WriteFile(root.path() / c.source_parent / "src" / ZeroName(i), "");
      WriteFile(root.path() / "other" / "SRC" / ZeroName(i),
                c.other_holds_data ? "data of " + ZeroName(i) : "");
    }
    WriteFile(root.path() / c.source_parent / "src" / "KEEP.BIN", "keep");
  }
};

struct RenameOutcome {
  bool renamed = false;
  int kept = 0;  // zero-byte sources left in the source
  std::vector<std::string> faults;
};

// The run sees the tree at `view` when one is given (a bindfs view of the stage's root), else
// at the root itself; the helper always watches and renames beneath, in the root.
RenameOutcome RunWithRename(const RenameCase& c, const Program& program, const RenameStage& stage,
                            long after, long delay, const fs::path& view) {
  const fs::path& root = stage.root.path();
  fs::path base = view.empty() ? root : view;
  std::vector<std::string> renames;
  Snapshot expected = TakeSnapshot(root);
  std::string source_now = c.source_parent + "/src";
  if (c.source_moves_away) {
    renames = {(root / c.source_parent).string(), (root / "old").string()};
    expected = AfterRename(expected, c.source_parent, "old");
    source_now = "old/src";
  }
  renames.push_back((root / "other").string());
  renames.push_back((root / c.other).string());
  expected = AfterRename(expected, "other", c.other);
  std::string argument = (base / c.written / "src").string();

  std::vector<std::string> args = {"rename", (root / c.source_parent / "src").string(),
                                   std::to_string(after), std::to_string(delay)};
  args.insert(args.end(), renames.begin(), renames.end());
  Watcher watcher(args);
  RunResult result = RunMover(program, base / "dest", argument);
  std::string said = watcher.Finish();

  RenameOutcome outcome;
  outcome.renamed = said.starts_with("renamed after ");
  Snapshot after_run = TakeSnapshot(root);
  MoveCheck check = CheckOnlyMoves(expected, after_run, source_now, "dest");
  outcome.faults = check.faults;
  for (int i = 0; i < stage.files; ++i) {
    outcome.kept += after_run.contains(source_now + "/" + ZeroName(i));
  }
  // A run that kept zero-byte files in its source says so in its exit status.
  EXPECT_EQ(result.exit_code, outcome.kept > 0 ? 2 : 0) << result.output;
  std::vector<std::string> messages =
      DeletePhaseMessages(result.output, program, TargetOf(argument));
  // The re-check before each delete sees the change: no delete command goes out for a name
  // that has become ambiguous or now lies in another directory, so the interpreter is never
  // asked to delete a file it cannot find. The one command whose check came just before the
  // rename may still find the name changed.
  EXPECT_LE(messages.size(), 1u) << result.output;
  // The count is of names whose source was gone at one look after their delete command: never
  // one that is still in the source. The name whose delete was on its way when the directory
  // changed may go uncounted, as its look can no longer tell.
  int count = PrintedCount(result.output, program);
  EXPECT_LE(count, check.moved) << "counted as moved, but still in the source";
  EXPECT_GE(count, check.moved - 1);
  return outcome;
}

// `through_bindfs`: the run works through a bindfs view of the stage, and the renames are made
// beneath it, where no inotify watch on the view hears of them.
void RenameDuringTheDeletePhase(const RenameCase& c, const Program& program, int most_runs,
                                Clock::duration budget, std::mt19937& random, bool through_bindfs) {
  Clock::time_point end = Clock::now() + budget;
  int files = through_bindfs ? kSourceFilesThroughBindfs : kSourceFiles;
  std::uniform_int_distribution<long> after(1, files - files / 10);
  std::uniform_int_distribution<long> delays(0, kMostRenameDelayMicroseconds);
  int hits = 0, kept = 0, in_flight = 0, data_lost = 0;
  int runs = 0;
  for (int run = 0; run < most_runs && (run == 0 || Clock::now() < end); ++run, ++runs) {
    long at = after(random);
    SCOPED_TRACE(c.label + (through_bindfs ? " through bindfs" : "") + " (" + program.name +
                 ") renamed after delete " + std::to_string(at));
    RenameStage stage(c, files);
    TempDir view_point;
    std::optional<Mounted> view;
    if (through_bindfs) {
      view.emplace(Mounted::Bindfs(stage.root.path(), view_point.path()));
      if (!view->ok()) GTEST_SKIP() << view->error();
    }
    long delay = std::bernoulli_distribution(0.5)(random) ? 0 : delays(random);
    RenameOutcome outcome = RunWithRename(c, program, stage, at, delay,
                                          through_bindfs ? view_point.path() : fs::path());
    view.reset();
    EXPECT_TRUE(outcome.renamed);
    hits += outcome.renamed && outcome.kept > 0;
    kept += outcome.kept;
    // The files of the other directory were never named: no delete may take one of them, not
    // even the one command already on its way at the rename, which works on the directory the
    // program looked at and not on whatever its path names by then.
    EXPECT_EQ(outcome.faults, Faults{});
    for (const std::string& fault : outcome.faults) {
      ++in_flight;
      data_lost += fault.starts_with("lost (data)");
    }
  }
  std::cout << c.label << (through_bindfs ? " through bindfs" : "") << " (" << program.name
            << "): " << runs << " runs, rename inside the delete phase in " << hits
            << ", sources kept after it " << kept
            << ", delete on its way took the other directory's file " << in_flight
            << " (with data: " << data_lost << ")\n";
  ::testing::Test::RecordProperty(c.label + (through_bindfs ? " (bindfs) " : " ") + program.name,
                                  std::to_string(hits) + " of " + std::to_string(runs) +
                                      " runs, in flight " + std::to_string(in_flight));
}

const int kShares = static_cast<int>(kRenameCases.size() * kBothPrograms.size());

TEST(Race, NameThatChangesMeaningDuringTheDeletePhase) {
  std::mt19937 random(9);
  for (const RenameCase& c : kRenameCases) {
    for (const Program& program : kBothPrograms) {
      RenameDuringTheDeletePhase(c, program, kRuns, kRenameBudget / kShares, random, false);
    }
  }
}

// The same renames made beneath a bindfs view while the run works through the view: an index
// kept by inotify would go on answering from before the rename.
TEST(Race, RenameBeneathABindfsViewIsSeen) {
  std::mt19937 random(19);
  for (const RenameCase& c : kRenameCases) {
    for (const Program& program : kBothPrograms) {
      RenameDuringTheDeletePhase(c, program, kRunsThroughBindfs,
                                 kRenameBudgetThroughBindfs / kShares, random, true);
      if (IsSkipped()) return;
    }
  }
}

// ---- A file slipped in between the look that finds a name free and its create ----

constexpr int kCreateFiles = 300;
constexpr int kCreateRuns = 4;  // of each program, as long as the budget lasts
constexpr auto kCreateBudget = std::chrono::seconds(6);
// The helper's delay after it sees a create, spread over the time one create step takes.
constexpr long kMostSlipDelayMicroseconds = 40;

std::string CreateName(int i) {
  char name[24];  // room for any int the format could be given
  std::snprintf(name, sizeof name, "F%03d.TXT", i);
  return name;
}

struct Slips {
  long slipped = 0, landed = 0, late = 0;
};

Slips ParseSlips(const std::string& said) {
  Slips slips;
  EXPECT_EQ(std::sscanf(said.c_str(), "slipped %ld landed %ld late %ld", &slips.slipped,
                        &slips.landed, &slips.late),
            3)
      << said;
  return slips;
}

std::string Precious(const std::string& name) {
  return "precious data of " + name + "\r\n\x1a";
}

// The helper watches the current directory; each time the program creates one name, it links
// a file with data in as the next name (each name its own file, kept in keep/). A link that
// stands before the program's own create is found by it: the program passes the name over and
// keeps its source. A create that truncated instead of failing would cut that file to zero
// bytes, and its twin in keep/ with it.
TEST(Race, FileSlippedInBeforeTheCreateIsNeverCut) {
  Slips total;
  int runs = 0, cut = 0;
  Clock::time_point end = Clock::now() + kCreateBudget;
  for (int run = 0; run < kCreateRuns && (run == 0 || Clock::now() < end); ++run) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(program.name + " run " + std::to_string(run));
      TempDir root;
      fs::create_directories(root.path() / "src");
      fs::create_directories(root.path() / "dest");
      fs::create_directories(root.path() / "keep");
      std::string names;
      for (int i = 0; i < kCreateFiles; ++i) {
        WriteFile(root.path() / "src" / CreateName(i), "");
        WriteFile(root.path() / "keep" / CreateName(i), Precious(CreateName(i)));
        names += CreateName(i) + "\n";
      }
      WriteFile(root.path() / "names", names);
      Snapshot before = TakeSnapshot(root.path());
      std::string source = (root.path() / "src").string();

      Watcher watcher({"link", (root.path() / "dest").string(), (root.path() / "names").string(),
                       (root.path() / "keep").string(), std::to_string(kMostSlipDelayMicroseconds),
                       std::to_string(run * 2 + 1)});
      RunResult result = RunMover(program, root.path() / "dest", source);
      Slips slips = ParseSlips(watcher.Finish());

      // The links the helper made stand in the destination as it made them; with them counted
      // as there from the start, the run may only have moved zero-byte files.
      Snapshot after = TakeSnapshot(root.path());
      Snapshot expected = before;
      long links = 0;
      for (int i = 0; i < kCreateFiles; ++i) {
        std::string name = CreateName(i);
        auto linked = after.find("dest/" + name);
        if (linked == after.end() ||
            !fs::equivalent(root.path() / "dest" / name, root.path() / "keep" / name)) {
          continue;
        }
        ++links;
        expected["dest/" + name] = before.at("keep/" + name);
        cut += linked->second.content.empty();
      }
      EXPECT_EQ(links, slips.landed);
      MoveCheck check = CheckOnlyMoves(expected, after, "src", "dest");
      EXPECT_EQ(check.faults, Faults{});
      EXPECT_EQ(check.moved, kCreateFiles - slips.landed);
      EXPECT_EQ(result.output, testing_support::FullReport(program, TargetOf(source), check.moved));
      // A name passed over leaves its source: exit status 2.
      EXPECT_EQ(result.exit_code, slips.landed > 0 ? 2 : 0);
      total.slipped += slips.slipped;
      total.landed += slips.landed;
      total.late += slips.late;
      ++runs;
    }
  }
  std::cout << "create race: " << runs << " runs, " << total.slipped << " links slipped in, "
            << total.landed << " stood before the program's create of their name, " << total.late
            << " came after it, " << cut << " files with data cut to zero bytes\n";
  RecordProperty("create_race_links", std::to_string(total.slipped));
  RecordProperty("create_race_landed_before_create", std::to_string(total.landed));
  RecordProperty("create_race_files_cut", cut);
}

// ---- Sources that change between the listing and their delete ----

constexpr int kCheckedFiles = 200;

struct SourceChange {
  std::string label;
  std::string change;  // for the helper: ACTION:PATH, PATH relative to the source
  std::string name;    // the listed name it concerns
};

// While the create phase runs (at the create of the first name), another process changes some
// of the listed sources. Their deletes come long after, and the check before each of them must
// find each of those names changed: no delete command goes out for it, it is not counted, and
// whatever the change left stays as it is.
TEST(Race, SourceChangedAfterTheListingIsKept) {
  const std::vector<SourceChange> changes = {
      {"written to", "write:F150.TXT", "F150.TXT"},
      {"given a twin spelling", "touch:f151.txt", "F151.TXT"},
      {"removed", "remove:F152.TXT", "F152.TXT"},
      {"replaced by a directory", "dir:F153.TXT", "F153.TXT"},
      {"the last one written to", "write:F199.TXT", "F199.TXT"},
  };
  for (const Program& program : kBothPrograms) {
    SCOPED_TRACE(program.name);
    TempDir root;
    fs::create_directories(root.path() / "src");
    fs::create_directories(root.path() / "dest");
    for (int i = 0; i < kCheckedFiles; ++i) WriteFile(root.path() / "src" / CreateName(i), "");
    std::string source = (root.path() / "src").string();
    Snapshot before = TakeSnapshot(root.path());

    std::vector<std::string> args = {"change", (root.path() / "dest").string(), CreateName(0)};
    for (const SourceChange& c : changes) {
      size_t colon = c.change.find(':');
      args.push_back(c.change.substr(0, colon + 1) + (root.path() / "src").string() + "/" +
                     c.change.substr(colon + 1));
    }
    Watcher watcher(args);
    RunResult result = RunMover(program, root.path() / "dest", source);
    ASSERT_EQ(watcher.Finish(), "changed");

    // What the helper did, as if it had been there from the start.
    Snapshot after = TakeSnapshot(root.path());
    Snapshot expected = before;
    for (const SourceChange& c : changes) {
      std::string changed = "src/" + c.change.substr(c.change.find(':') + 1);
      expected.erase(changed);
      auto now = after.find(changed);
      if (now != after.end()) expected[changed] = now->second;
      EXPECT_TRUE(after.contains("dest/" + c.name)) << c.label;
    }
    MoveCheck check = CheckOnlyMoves(expected, after, "src", "dest");
    EXPECT_EQ(check.faults, Faults{});
    // The removed one was not moved by the run, but its empty copy stands here: nothing lost.
    EXPECT_EQ(check.moved, kCheckedFiles - 5);
    EXPECT_EQ(check.created, kCheckedFiles);
    for (const SourceChange& c : changes) {
      if (c.change.starts_with("write:")) {
        EXPECT_EQ(testing_support::ReadFile(root.path() / "src" / c.name),
                  "data written after the listing")
            << c.label;
      }
    }
    EXPECT_TRUE(fs::exists(root.path() / "src" / "f151.txt"));
    EXPECT_TRUE(fs::exists(root.path() / "src" / "F151.TXT"));
    EXPECT_TRUE(fs::is_directory(root.path() / "src" / "F153.TXT"));
    // No delete command went out for a changed name (the interpreter would have said so for
    // the removed one and the directory), and none of them is counted.
    EXPECT_EQ(result.output, testing_support::FullReport(program, TargetOf(source),
                                                         kCheckedFiles - changes.size()));
    // The files written to, given a twin or replaced by a directory stay in the source.
    EXPECT_EQ(result.exit_code, 2);
  }
}

// ---- The source swapped with another directory, again and again, for the whole run ----

constexpr int kSwapFiles = 400;
constexpr int kSwapFilesThroughBindfs = 100;
constexpr int kSwapRuns = 4;  // of each program
constexpr int kSwapRunsThroughBindfs = 2;

// root/src holds zero-byte files, root/other files with data of the same names; the helper
// exchanges the two directories without pause while the run works from root/dest (or through
// a bindfs view of root, the swaps made beneath it). Whatever each look and each delete meets,
// no file with data may be deleted or changed, and every zero-byte file must stand in one of
// the two directories or, empty, in the destination.
struct SwapOutcome {
  long swaps = 0;
  int data_lost = 0;
  int zero_lost = 0;
};

SwapOutcome RunWhileSwapping(const Program& program, int files, bool through_bindfs) {
  SwapOutcome outcome;
  TempDir root;
  fs::create_directories(root.path() / "src");
  fs::create_directories(root.path() / "other");
  fs::create_directories(root.path() / "dest");
  for (int i = 0; i < files; ++i) {
    WriteFile(root.path() / "src" / ZeroName(i), "");
    WriteFile(root.path() / "other" / ZeroName(i), "data of " + ZeroName(i));
  }
  TempDir view_point;
  std::optional<Mounted> view;
  fs::path base = root.path();
  if (through_bindfs) {
    view.emplace(Mounted::Bindfs(root.path(), view_point.path()));
    EXPECT_TRUE(view->ok()) << view->error();
    base = view_point.path();
  }
  Watcher watcher({"swap", (root.path() / "src").string(), (root.path() / "other").string()});
  RunResult result = RunMover(program, base / "dest", (base / "src").string());
  std::string said = watcher.Finish();
  EXPECT_TRUE(said.starts_with("swapped ")) << said;
  std::sscanf(said.c_str(), "swapped %ld", &outcome.swaps);
  view.reset();

  for (int i = 0; i < files; ++i) {
    std::string name = ZeroName(i);
    int with_data = 0, kept = 0, copied = 0;
    for (std::string directory : {"src", "other", "dest"}) {
      fs::path path = root.path() / directory / name;
      if (!fs::is_regular_file(path)) continue;
      std::string content = ReadFile(path);
      with_data += content == "data of " + name;
      (directory == "dest" ? copied : kept) += content.empty();
    }
    outcome.data_lost += with_data != 1;
    outcome.zero_lost += kept + copied == 0;
  }
  return outcome;
}

void SwapInATightLoop(int files, int runs, bool through_bindfs) {
  if (through_bindfs) {
    TempDir probe_source, probe_view;
    Mounted probe = Mounted::Bindfs(probe_source.path(), probe_view.path());
    if (!probe.ok()) GTEST_SKIP() << probe.error();
  }
  for (const Program& program : kBothPrograms) {
    long swaps = 0;
    int data_lost = 0, zero_lost = 0;
    for (int run = 0; run < runs; ++run) {
      SCOPED_TRACE(program.name + (through_bindfs ? " through bindfs" : "") + ", run " +
                   std::to_string(run));
      SwapOutcome outcome = RunWhileSwapping(program, files, through_bindfs);
      swaps += outcome.swaps;
      data_lost += outcome.data_lost;
      zero_lost += outcome.zero_lost;
      EXPECT_EQ(outcome.data_lost, 0) << "files with data deleted or changed";
      EXPECT_EQ(outcome.zero_lost, 0) << "zero-byte files gone from both directories";
    }
    std::cout << program.name << (through_bindfs ? " through bindfs" : "") << ": " << runs
              << " runs of " << files << " files, " << swaps << " swaps, files with data lost "
              << data_lost << ", zero-byte files lost " << zero_lost << "\n";
  }
}

TEST(Race, SourceSwappedInATightLoopLosesNoData) {
  SwapInATightLoop(kSwapFiles, kSwapRuns, false);
}

TEST(Race, SourceSwappedBeneathABindfsViewLosesNoData) {
  SwapInATightLoop(kSwapFilesThroughBindfs, kSwapRunsThroughBindfs, true);
}

// ---- A copy removed between the create and the delete phase ----

// When the last copy has been made, the helper removes three copies made before it again before
// the delete phase reaches them (the deletes of the other names leave it time to spare even on a
// busy machine): their sources must stay, uncounted, or those names would exist nowhere.
constexpr int kCopiesMade = 1000;

TEST(Race, CopyRemovedBeforeItsDeleteKeepsTheSource) {
  // Not the last copy itself: its create step is still at work when the helper sees it made.
  const std::vector<std::string> removed = {
      CreateName(kCopiesMade - 4), CreateName(kCopiesMade - 3), CreateName(kCopiesMade - 2)};
  for (const Program& program : kBothPrograms) {
    SCOPED_TRACE(program.name);
    TempDir root;
    fs::create_directories(root.path() / "src");
    fs::create_directories(root.path() / "dest");
    for (int i = 0; i < kCopiesMade; ++i) WriteFile(root.path() / "src" / CreateName(i), "");
    std::string source = (root.path() / "src").string();
    Snapshot before = TakeSnapshot(root.path());

    std::vector<std::string> args = {"change", (root.path() / "dest").string(),
                                     CreateName(kCopiesMade - 1)};
    for (const std::string& name : removed) {
      args.push_back("remove:" + (root.path() / "dest" / name).string());
    }
    Watcher watcher(args);
    RunResult result = RunMover(program, root.path() / "dest", source);
    ASSERT_EQ(watcher.Finish(), "changed");

    Snapshot after = TakeSnapshot(root.path());
    MoveCheck check = CheckOnlyMoves(before, after, "src", "dest");
    EXPECT_EQ(check.faults, Faults{});
    EXPECT_EQ(check.moved, kCopiesMade - 3);
    for (const std::string& name : removed) {
      EXPECT_TRUE(after.contains("src/" + name)) << name;
      EXPECT_FALSE(after.contains("dest/" + name)) << name;
    }
    EXPECT_EQ(PrintedCount(result.output, program), kCopiesMade - 3) << result.output;
  }
}

}  // namespace
