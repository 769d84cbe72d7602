// The three ends on the scripted DOS: the exact bytes of the report, the files closed, the
// saved system state given back, exit code 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "failure/ends.h"
#include "failure/error_location.h"
#include "failure/error_numbers.h"
#include "failure/open_files.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "support/dos_path.h"
#include "support/run_program.h"
#include "support/scripted_run.h"

namespace pell {
namespace {

using testing_support::DosPathOf;
using testing_support::kCompleteRun;
using testing_support::kFailedRun;
using testing_support::ScriptedRun;

// Each way a run ends, with the exit status it ends with.
struct RunEnd {
  std::string_view name;
  std::function<void()> end;
  int return_code;
};
const RunEnd kEveryEnd[] = {
    {"EndRun", [] { EndRun(); }, kCompleteRun},
    {"EndRun, files left", [] { EndRun(RunOutcome::FilesLeft); }, 2},
    {"RaiseError", [] { RaiseError(ErrorNumber::DiskNotReady); }, kFailedRun},
    {"RaiseFatal", [] { RaiseFatal(FatalMessage::FarHeapCorrupt); }, kFailedRun},
};

class ErrorReport : public ScriptedRun {
 protected:
  // `name`, written with `content` in a directory of the test, opened after the start checks
  // and noted as open, the way a step notes the files it opens.
  dos::DosResult<dos::Handle> OpenNotedFile(const std::string& name, const std::string& content) {
    testing_support::WriteFile(directory_.path() / name, content);
    StartRun();
    dos::DosResult<dos::Handle> opened =
        dos::Open(DosPathOf(directory_.path() / name), dos::OpenAccess::Read);
    if (opened) NoteFileOpened(*opened);
    return opened;
  }

  testing_support::TempDir directory_;
};

TEST_F(ErrorReport, ReportLine_NamesTextModuleAndLocation) {
  const struct {
    std::string_view program;
    int number;
    ErrorLocation location;
    std::string_view expected;
  } kRows[] = {
      // The bytes of the report spelled out, which the other tests compose with ErrorReportLine.
      {"PELLAXO", 53, StepLocation(9, 1),
       "\r\nFile not found in module PELLAXO  at address 0000:0901\r\n"},
      {"PELLUXO", 53, StepLocation(9, 1),
       "\r\nFile not found in module PELLUXO  at address 0000:0901\r\n"},
      {"PELLAXO", 77, StepLocation(0xAB, 0xCD),
       "\r\nSource is the current directory in module PELLAXO  at address 0000:ABCD\r\n"},
      {"PELLAXO", 200, ErrorLocation{0x1F2E, 0x000A},
       "\r\nUnprintable error in module PELLAXO  at address 1F2E:000A\r\n"},
  };
  for (const auto& row : kRows) {
    output_.clear();
    SetModuleName(row.program);
    StartRun();
    EnterStep(row.location);
    EXPECT_EQ(RunToEnd([&] { RaiseError(static_cast<ErrorNumber>(row.number)); }), kFailedRun);
    EXPECT_EQ(output_, row.expected);
  }
}

TEST_F(ErrorReport, ClosesOpenFilesAndLeavesThemOnDisk) {
  dos::DosResult<dos::Handle> opened = OpenNotedFile("DIR1.LST", "listing\r\n");
  ASSERT_TRUE(opened);
  EXPECT_EQ(RunToEnd([] { RaiseError(ErrorNumber::PathFileAccessError); }), kFailedRun);
  EXPECT_EQ(dos::Close(*opened).error(), dos::DosError::InvalidHandle);
  EXPECT_TRUE(std::filesystem::exists(directory_.path() / "DIR1.LST"));
}

// A critical error during the closes of the report would raise a second report from inside the
// first; it is ignored and the first failure stands alone.
TEST_F(ErrorReport, FailingCloseDuringReport_IsNotReportedAgain) {
  dos::DosResult<dos::Handle> opened = OpenNotedFile("A.TXT", "");
  ASSERT_TRUE(opened);
  ASSERT_TRUE(dos::script::LoadRules("close=crit=02"));
  EnterStep(StepLocation(4, 2));
  EXPECT_EQ(RunToEnd([] { RaiseError(ErrorNumber::FileNotFound); }), kFailedRun);
  EXPECT_EQ(output_, Report("File not found", "0402"));
  EXPECT_TRUE(AllVectorsAsAtStart());
}

TEST_F(ErrorReport, EveryEnd_GivesBackVectorsBreakFlagAndMask) {
  for (const RunEnd& end : kEveryEnd) {
    // The user runs with BREAK ON; the program holds it off while it runs.
    dos::SetBreakChecking(true);
    const uint8_t mask = dos::ReadInterruptMask();
    const dos::Vector keyboard = dos::GetVector(dos::kVectorKeyboard);
    const dos::Vector timer = dos::GetVector(dos::kVectorTimer);
    const dos::Vector tick = dos::GetVector(dos::kVectorUserTick);
    const std::array<dos::Vector, 256> before = vectors_at_start_;
    for (size_t i = 0; i < before.size(); ++i)
      vectors_at_start_[i] = dos::GetVector(static_cast<uint8_t>(i));

    StartRun();
    EXPECT_FALSE(dos::GetBreakChecking()) << end.name;
    for (uint8_t taken : {dos::kVectorDivideError, dos::kVectorOverflow, dos::kVectorCriticalError,
                          dos::kVectorFloatFirst, dos::kVectorFloatLast}) {
      EXPECT_FALSE(dos::GetVector(taken) == vectors_at_start_[taken])
          << end.name << " " << int{taken};
    }
    EXPECT_EQ(dos::GetVector(dos::kVectorSpareKeyboard), keyboard) << end.name;
    EXPECT_EQ(dos::GetVector(dos::kVectorSpareTimer), timer) << end.name;
    EXPECT_EQ(dos::ReadLowMemoryDword(0x0512), tick.address) << end.name;

    EXPECT_EQ(RunToEnd(end.end), end.return_code) << end.name;
    EXPECT_TRUE(AllVectorsAsAtStart()) << end.name;
    EXPECT_TRUE(dos::GetBreakChecking()) << end.name;
    EXPECT_EQ(dos::ReadInterruptMask(), mask) << end.name;
    vectors_at_start_ = before;
  }
}

// A file the run made for itself goes with every end, and its exit status says how the run
// went: 0 all moved, 2 files left. One that another file has replaced under its name since (a
// different file, not the one made) is never touched.
TEST_F(ErrorReport, EveryEnd_RemovesTheFilesMadeWhileTheyAreStillTheirs) {
  namespace fs = std::filesystem;
  for (const RunEnd& end : kEveryEnd) {
    for (bool replaced : {false, true}) {
      SCOPED_TRACE(std::string(end.name) + (replaced ? ", replaced" : ""));
      fs::path made = directory_.path() / "MADE.TXT";
      testing_support::WriteFile(made, "");
      StartRun();
      NoteFileMade(DosPathOf(made));
      if (replaced) {
        // The old file is kept alive elsewhere, so the new one cannot get its inode number.
        fs::rename(made, directory_.path() / "OLD.TXT");
        testing_support::WriteFile(made, "another's");
      }
      EXPECT_EQ(RunToEnd(end.end), end.return_code);
      EXPECT_EQ(fs::exists(made), replaced);
      fs::remove(made);
      fs::remove(directory_.path() / "OLD.TXT");
    }
  }
}

TEST_F(ErrorReport, EndRun_WritesNothing) {
  StartRun();
  EXPECT_EQ(RunToEnd([] { EndRun(); }), kCompleteRun);
  EXPECT_EQ(output_, "");
}

TEST_F(ErrorReport, RaiseFatal_HasNoLocation) {
  StartRun();
  EnterStep(StepLocation(12, 3));
  EXPECT_EQ(RunToEnd([] { RaiseFatal(FatalMessage::MemoryArenaError); }), kFailedRun);
  EXPECT_EQ(output_, "\r\nDOS memory-arena error\r\n");
}

}  // namespace
}  // namespace pell
