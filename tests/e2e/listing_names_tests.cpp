// What a listing can make a run do, when the listing is not our interpreters': a foreign
// interpreter in COMSPEC (a small script here) answers with lines whose names are paths or full
// stops only, and a second run in the same directory would read the first one's DIR1.LST. Both
// programs, on real temporary directories whose whole tree is compared before and after.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support/foreign_interpreter.h"
#include "e2e/support/moves.h"
#include "e2e/support/report.h"
#include "e2e/support/snapshot.h"
#include "support/dos_path.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CheckOnlyMoves;
using testing_support::ExpectErrorReport;
using testing_support::ExpectUnchanged;
using testing_support::ForeignInterpreter;
using testing_support::FullReport;
using testing_support::kDeleting;
using testing_support::kFinding;
using testing_support::kMoving;
using testing_support::kPellaxo;
using testing_support::kPelluxo;
using testing_support::MoveCheck;
using testing_support::Program;
using testing_support::ReportHead;
using testing_support::RunMover;
using testing_support::RunResult;
using testing_support::Snapshot;
using testing_support::TakeSnapshot;
using testing_support::TargetOf;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::ZeroByteLine;

const std::vector<Program> kBothPrograms = {kPellaxo, kPelluxo};

// A name from a listing is one name of the current directory: one that is a path, or full stops
// only, is refused with "Bad file name" before anything is made, so nothing is created outside
// the current directory (nor in it), and no source is deleted.
TEST(ListingNames, NamesThatArePathsAreRefusedBeforeAnythingIsMade) {
  const std::vector<std::string> names = {"..\\MARK", "..\\..\\MARK", "/ETC/X", "\\MARK", "...",
                                          ".",        "..",           "C:MARK"};
  for (const std::string& name : names) {
    for (const Program& program : kBothPrograms) {
      SCOPED_TRACE(name + " (" + program.name + ")");
      TempDir root;
      fs::create_directories(root.path() / "top" / "src");
      fs::create_directories(root.path() / "top" / "dest");
      WriteFile(root.path() / "top" / "src" / "MARK", "");
      WriteFile(root.path() / "top" / "src" / "DATA.BIN", "data");
      std::string comspec = ForeignInterpreter(root.path() / "bin", ZeroByteLine(program, name));
      std::string source = (root.path() / "top" / "src").string();
      Snapshot before = TakeSnapshot(root.path());

      RunResult result =
          RunMover(program, root.path() / "top" / "dest", source, {"COMSPEC=" + comspec});

      ExpectErrorReport(result.output,
                        ReportHead(TargetOf(source)) + std::string(kFinding) + std::string(kMoving),
                        program, "Bad file name");
      EXPECT_EQ(result.exit_code, 1);
      // The claimed listing file went with the run's end; nothing else changed anywhere.
      ExpectUnchanged(before, root.path());
    }
  }
}

// Two runs started at once in one current directory, each with a source of its own: the first
// to claim DIR1.LST lists into it, and the other meets "File already exists" and changes
// nothing, or starts after the first run is done with it. No run ever reads the other's listing:
// each moves its own files, all of them, or none.
TEST(ListingNames, TwoRunsInOneDirectoryNeverShareAListing) {
  constexpr int kRounds = 12;
  constexpr int kFilesEach = 150;
  int refused = 0;
  for (int round = 0; round < kRounds; ++round) {
    const Program& program = kBothPrograms[round % 2];
    SCOPED_TRACE("round " + std::to_string(round) + " (" + program.name + ")");
    TempDir root;
    const std::vector<std::string> sources = {"one", "two"};
    fs::create_directory(root.path() / "dest");
    for (const std::string& source : sources) {
      fs::create_directory(root.path() / source);
      WriteFile(root.path() / source / "DATA.BIN", "data of " + source);
      for (int i = 0; i < kFilesEach; ++i) {
        WriteFile(root.path() / source / (source.substr(0, 1) + std::to_string(1000 + i)), "");
      }
    }
    Snapshot before = TakeSnapshot(root.path());

    std::vector<RunResult> results(sources.size());
    std::vector<std::thread> runs;
    for (size_t r = 0; r < sources.size(); ++r) {
      runs.emplace_back([&, r] {
        results[r] = RunMover(program, root.path() / "dest", (root.path() / sources[r]).string());
      });
    }
    for (std::thread& run : runs) run.join();

    Snapshot after = TakeSnapshot(root.path());
    for (size_t r = 0; r < sources.size(); ++r) {
      std::string target = TargetOf((root.path() / sources[r]).string());
      // Each run is judged on its own source: moved whole, or untouched.
      Snapshot before_one, after_one;
      for (const auto& [path, entry] : before) {
        if (!path.starts_with(sources[1 - r])) before_one[path] = entry;
      }
      for (const auto& [path, entry] : after) {
        bool others = path.starts_with(sources[1 - r]) ||
                      (path.starts_with("dest/") && path[5] == sources[1 - r][0]);
        if (!others) after_one[path] = entry;
      }
      MoveCheck check = CheckOnlyMoves(before_one, after_one, sources[r], "dest");
      EXPECT_EQ(check.faults, std::vector<std::string>{}) << results[r].output;
      if (results[r].exit_code == 0) {
        EXPECT_EQ(results[r].output, FullReport(program, target, kFilesEach));
        EXPECT_EQ(check.moved, kFilesEach);
        continue;
      }
      ++refused;
      ExpectErrorReport(results[r].output, ReportHead(target), program, "File already exists");
      EXPECT_EQ(results[r].exit_code, 1);
      EXPECT_EQ(check.moved, 0);
    }
    // Neither run left its listing file or its probe behind.
    size_t completed = 0;
    for (const RunResult& result : results) completed += result.exit_code == 0;
    EXPECT_EQ(testing_support::ListNames(root.path() / "dest").size(), completed * kFilesEach);
  }
  std::cout << "runs that met the other's claim: " << refused << " of " << 2 * kRounds << "\n";
  EXPECT_LT(refused, 2 * kRounds) << "no run ever moved anything";
}

}  // namespace
