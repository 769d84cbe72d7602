// The steps of the run on the host DOS, in process, with a scripted DOS for the answers a
// healthy Linux never gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "console/console.h"
#include "mover/create_and_delete.h"
#include "mover/listing.h"
#include "platform/dos/scripted/script.h"
#include "support/dos_path.h"
#include "support/host_directory.h"
#include "support/run_program.h"
#include "support/scripted_run.h"

namespace pell {
namespace {

namespace fs = std::filesystem;
using testing_support::DosPathOf;
using testing_support::ReadFile;
using testing_support::WriteFile;

// In the host directory of the test, with standard input and output redirected to files.
class ScriptedSteps : public testing_support::ScriptedRun {
 protected:
  void SetUp() override {
    ScriptedRun::SetUp();
    SettleConsoleMode();
  }

  testing_support::HostDirectory here_;
};

struct FailureCase {
  const char* rules;
  const char* name;
  const char* message;
  const char* location;  // step 13, the failing call
};

TEST_F(ScriptedSteps, CreateStepFailuresEndTheRunWithTheirNumber) {
  const FailureCase cases[] = {
      {"open=5,x=20", "A.TXT", "Permission denied", "0D02"},
      {"open=5", "A.TXT", "Path/File access error", "0D02"},
      {"open=4", "A.TXT", "Too many files", "0D02"},
      // DOS 3 and later: create new file, which never truncates.
      {"createnew=5,x=52", "A.TXT", "Too many files", "0D03"},
      {"createnew=5", "A.TXT", "Path/File access error", "0D03"},
      {"createnew=2", "A.TXT", "File not found", "0D03"},
      {"createnew=4", "A.TXT", "Too many files", "0D03"},
      // Before DOS 3.0 there is only the create that truncates, and no extended error.
      {"version=2.11;create=5,x=52", "A.TXT", "Too many files", "0D03"},
      {"version=2.11;create=5", "A.TXT", "Too many files", "0D03"},
      {"version=2.11;create=2", "A.TXT", "File not found", "0D03"},
      {"close#1=5,x=21", "A.TXT", "Permission denied", "0D04"},
      {"open#2=2", "A.TXT", "File not found", "0D05"},
      {"open#2=5", "A.TXT", "Path/File access error", "0D05"},
      {"open#2=4", "A.TXT", "Too many files", "0D05"},
      {"setdeviceinfo=31", "NUL", "Device I/O error", "0D07"},
      {"close=31", "NUL", "Device I/O error", "0D09"},
      {"close#2=6", "A.TXT", "Path/File access error", "0D09"},
  };
  for (const FailureCase& c : cases) {
    fs::remove(here_.Host() / "A.TXT");
    Rescript(c.rules);
    EXPECT_EQ(EndOf([&] { CreateEmptyFile(c.name); }), Report(c.message, c.location)) << c.rules;
  }
}

// A file made by another process between the open that found nothing and the create: create
// new answers that it exists, the second open meets it, and data in it is never cut.
TEST_F(ScriptedSteps, CreateStepLeavesAFileThatAppearedMeanwhile) {
  WriteFile(here_.Host() / "LATE.TXT", "made meanwhile");
  Rescript("open#1=2");  // the first open comes too early to see it
  EXPECT_EQ(CreateEmptyFile("LATE.TXT"), CreateOutcome::PassedOver);
  EXPECT_EQ(ReadFile(here_.Host() / "LATE.TXT"), "made meanwhile");
  EXPECT_EQ(output_, "");
}

TEST_F(ScriptedSteps, CreateStepMakesAnEmptyFileAndNeverCutsAFullOne) {
  EXPECT_EQ(CreateEmptyFile("new.txt"), CreateOutcome::Done);
  EXPECT_EQ(ReadFile(here_.Host() / "NEW.TXT"), "");
  EXPECT_EQ(CreateEmptyFile("NEW.TXT"), CreateOutcome::Done);
  WriteFile(here_.Host() / "FULL.TXT", "keep me");
  EXPECT_EQ(CreateEmptyFile("FULL.TXT"), CreateOutcome::PassedOver);
  EXPECT_EQ(ReadFile(here_.Host() / "FULL.TXT"), "keep me");
  // A device is opened, put in raw mode and closed: no file appears.
  EXPECT_EQ(CreateEmptyFile("NUL"), CreateOutcome::Done);
  EXPECT_FALSE(fs::exists(here_.Host() / "NUL"));
  EXPECT_EQ(output_, "");
}

TEST_F(ScriptedSteps, CreateStepRefusesBadNamesBeforeAnyDosCall) {
  Script("open=5;create=5");
  EXPECT_EQ(EndOf([] { CreateEmptyFile(""); }), Report("Bad file name or number", "0D01"));
  output_.clear();
  EXPECT_EQ(EndOf([] { CreateEmptyFile("A\"B"); }), Report("Bad file name", "0D01"));
}

// Listing lines of `count` zero-byte files F0.TXT, F1.TXT, ... as the plain interpreter writes
// them.
std::string ZeroByteLines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    std::string name = "F" + std::to_string(i);
    name.resize(9, ' ');
    lines += name + "TXT         0 01-01-80  12:00a\r\n";
  }
  return lines;
}

TEST_F(ScriptedSteps, CollectsTheZeroByteNamesOfARealListingFile) {
  std::string listing = " Volume in drive C is HOST\r\n\r\n";
  constexpr int kNames = 1100;  // more than the table of old had room for
  listing += ZeroByteLines(kNames);
  listing += "BIG      TXT       100 01-01-80  12:00a\r\n";
  listing += "\x1A" "AFTER    TXT         0 01-01-80  12:00a\r\n";
  WriteFile(here_.Host() / "DIR1.LST", listing);

  RunState state;
  state.deliverable = {"PELLAXO", ListingDialect::Plain};
  CollectZeroByteNames(state);
  EXPECT_EQ(state.collected_count, static_cast<uint32_t>(kNames));
  ASSERT_EQ(state.name_table.size(), static_cast<size_t>(kNames));
  EXPECT_EQ(state.name_table.front().name, "F0.TXT");
  EXPECT_EQ(state.name_table.back().name, "F1099.TXT");
  // The listing file is closed and stays: its removal is the interpreter's.
  EXPECT_EQ(ReadFile(here_.Host() / "DIR1.LST"), listing);
}

// Where memory for the names runs out (on DOS the program's block), the run ends with error 14
// while it collects, before anything is created; the listing file is closed.
TEST_F(ScriptedSteps, NamesBeyondTheMemoryEndTheRunWithOutOfStringSpace) {
  std::string listing = ZeroByteLines(300);
  WriteFile(here_.Host() / "DIR1.LST", listing);
  // The storage grows a few records at a time: the third growth is refused.
  Script("bulkstorage#3=8");
  RunState state;
  state.deliverable = {"PELLAXO", ListingDialect::Plain};
  EXPECT_EQ(EndOf([&] { CollectZeroByteNames(state); }), Report("Out of string space", "0902"));
  EXPECT_EQ(testing_support::ListNames(here_.Host()), (std::vector<std::string>{"DIR1.LST"}));
  // The handle was closed by the end: the file can be removed at once.
  EXPECT_TRUE(fs::remove(here_.Host() / "DIR1.LST"));
}

TEST_F(ScriptedSteps, ListingFileFailuresEndTheRunWithTheirNumber) {
  const FailureCase cases[] = {
      {"open@DIR1.LST=5,x=20", "", "Permission denied", "0901"},
      {"open@DIR1.LST=5", "", "Path/File access error", "0901"},
      {"open@DIR1.LST=3", "", "Path not found", "0901"},
      {"open@DIR1.LST=4", "", "File not found", "0901"},
      {"read=5,x=21", "", "Permission denied", "0902"},
      {"read=5", "", "Path/File access error", "0902"},
      {"close=6", "", "Path/File access error", "0903"},
  };
  WriteFile(here_.Host() / "DIR1.LST", "EMPTY    TXT         0\r\n");
  for (const FailureCase& c : cases) {
    Rescript(c.rules);
    RunState state;
    EXPECT_EQ(EndOf([&] { CollectZeroByteNames(state); }), Report(c.message, c.location))
        << c.rules;
  }
  // Without a listing file the open finds nothing.
  Rescript("");
  fs::remove(here_.Host() / "DIR1.LST");
  RunState state;
  EXPECT_EQ(EndOf([&] { CollectZeroByteNames(state); }), Report("File not found", "0901"));
}

TEST_F(ScriptedSteps, DeletePhaseGivesNoCommandForAFileThatIsNotEmpty) {
  fs::create_directory(here_.Host() / "src");
  WriteFile(here_.Host() / "src" / "FULL.TXT", "grew meanwhile");
  RunState state;
  state.deliverable = {"PELLAXO", ListingDialect::Plain};
  state.target_directory = DosPathOf(here_.Host() / "src") + "\\";
  state.name_table = {{"FULL.TXT", false}, {"KEPT.TXT", true}};
  state.collected_count = 2;
  state.source_identity = dos::DirectoryIdentity(state.target_directory).value();
  // Every interpreter start is refused, so any command given would end the run.
  Script("exec=8");
  EXPECT_EQ(EndOf([&] { RunDeletePhase(state); }), "no end");

  // A missing source gets no command either: the interpreter's own lookup could find another
  // file of a like name.
  state.name_table = {{"GONE.TXT", false}};
  state.collected_count = 1;
  EXPECT_EQ(EndOf([&] { RunDeletePhase(state); }), "no end");

  // Nor does an empty file of that name in another directory than the one listed.
  fs::create_directory(here_.Host() / "other");
  WriteFile(here_.Host() / "other" / "EMPTY.TXT", "");
  state.target_directory = DosPathOf(here_.Host() / "other") + "\\";
  state.name_table = {{"EMPTY.TXT", false}};
  EXPECT_EQ(EndOf([&] { RunDeletePhase(state); }), "no end");

  // Nor does the empty file in the listed directory while its copy here is gone, or is a link.
  WriteFile(here_.Host() / "src" / "EMPTY.TXT", "");
  state.target_directory = DosPathOf(here_.Host() / "src") + "\\";
  EXPECT_EQ(EndOf([&] { RunDeletePhase(state); }), "no end");
  fs::create_symlink(here_.Host() / "src" / "EMPTY.TXT", here_.Host() / "EMPTY.TXT");
  EXPECT_EQ(EndOf([&] { RunDeletePhase(state); }), "no end");

  // With the copy here in its own right, it does.
  fs::remove(here_.Host() / "EMPTY.TXT");
  WriteFile(here_.Host() / "EMPTY.TXT", "");
  EXPECT_EQ(EndOf([&] { RunDeletePhase(state); }), Report("Out of memory", "1002"));
}

}  // namespace
}  // namespace pell
