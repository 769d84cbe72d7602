// The start checks on old DOS versions and on the memory answers of the resize.
#include <gtest/gtest.h>

#include "failure/ends.h"
#include "failure/start_checks.h"
#include "platform/dos/memory.h"
#include "support/scripted_run.h"

namespace pell {
namespace {

using testing_support::kCompleteRun;
using testing_support::kFailedRun;
using testing_support::ScriptedRun;

class StartChecks : public ScriptedRun {};

TEST_F(StartChecks, OldVersions_EndWithTheirOwnOutput) {
  const struct {
    dos::DosVersion version;
    std::string_view expected;  // what the run writes before it ends
    int return_code;            // DOS 1's old terminate has none to give: 0
  } kRows[] = {
      {{1, 0}, "", kCompleteRun},
      {{1, 99}, "", kCompleteRun},
      {{2, 0}, "\r\nRequires DOS 2.10 or later\r\n", kFailedRun},
      {{2, 5}, "\r\nRequires DOS 2.10 or later\r\n", kFailedRun},
      {{2, 9}, "\r\nRequires DOS 2.10 or later\r\n", kFailedRun},
  };
  for (const auto& row : kRows) {
    output_.clear();
    dos::script::SetVersion(row.version);
    EXPECT_EQ(RunToEnd([] { RunStartChecks(); }), row.return_code)
        << int{row.version.major} << "." << int{row.version.minor};
    EXPECT_EQ(output_, row.expected) << int{row.version.major} << "." << int{row.version.minor};
    // Under DOS 2.0x the floating-point and divide error vectors were taken and are given back.
    EXPECT_TRUE(AllVectorsAsAtStart());
  }
}

TEST_F(StartChecks, Version210AndLater_RunOn) {
  for (dos::DosVersion version :
       {dos::DosVersion{2, 10}, dos::DosVersion{3, 30}, dos::DosVersion{5, 0}}) {
    dos::script::SetVersion(version);
    StartRun();
    EXPECT_EQ(output_, "");
    EXPECT_FALSE(AllVectorsAsAtStart());
    RunToEnd([] { EndRun(); });
  }
}

TEST_F(StartChecks, TakesTheLargestBlockDosHas) {
  StartRun();
  // Asking for one paragraph more than the block has is refused with the largest size.
  dos::MemoryAnswer more =
      dos::ResizeProgramBlock(static_cast<uint16_t>(dos::ProgramBlockParagraphs() + 1));
  EXPECT_EQ(more.error, dos::DosError::NotEnoughMemory);
  EXPECT_EQ(more.paragraphs, dos::ProgramBlockParagraphs());
}

TEST_F(StartChecks, MemoryAnswersOfTheResize) {
  const struct {
    std::string_view rules;
    std::string_view expected;
  } kRows[] = {
      {"resize#1=7", "\r\nDOS memory-arena error\r\n"},
      {"resize#1=9", "\r\nFar heap corrupt\r\n"},
      {"resize#1=8,para=4000;resize#2=8", "\r\nDOS memory-arena error\r\n"},
      {"resize#1=8,para=4000;resize#2=7", "\r\nDOS memory-arena error\r\n"},
      {"resize#1=8,para=4000;resize#2=9", "\r\nDOS memory-arena error\r\n"},
  };
  for (const auto& row : kRows) {
    dos::script::Reset();
    dos::script::SetTerminateHook(testing_support::ThrowEnded);
    dos::script::CaptureStandardOutput(&output_);
    dos::script::SetStandardHandleInfo(dos::kStandardOutput, testing_support::kDiskFileInfo);
    output_.clear();
    ASSERT_TRUE(dos::script::LoadRules(row.rules));
    EXPECT_EQ(RunToEnd([] { RunStartChecks(); }), kFailedRun) << row.rules;
    EXPECT_EQ(output_, row.expected) << row.rules;
    EXPECT_TRUE(AllVectorsAsAtStart()) << row.rules;
  }
}

TEST_F(StartChecks, BreakCheckingOffWhileRunning_UserValueBackAtEnd) {
  for (bool user : {false, true}) {
    dos::SetBreakChecking(user);
    StartRun();
    EXPECT_FALSE(dos::GetBreakChecking());
    RunToEnd([] { EndRun(); });
    EXPECT_EQ(dos::GetBreakChecking(), user);
  }
}

}  // namespace
}  // namespace pell
