// The shared rules: the device and disk table (as a pure function and through the handler the
// start checks put in vector 24h), refused transfers, memory answers, and the divide trap.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "failure/ends.h"
#include "failure/error_location.h"
#include "failure/error_numbers.h"
#include "failure/rules.h"
#include "failure/start_checks.h"
#include "platform/dos/extended_error.h"
#include "platform/dos/files.h"
#include "platform/dos/process.h"
#include "support/scripted_run.h"

namespace pell {
namespace {

using testing_support::kCompleteRun;
using testing_support::kFailedRun;
using testing_support::ScriptedRun;

constexpr dos::DosVersion kDos2{2, 10};
constexpr dos::DosVersion kDos3{3, 30};
constexpr uint8_t kNotDisk = dos::kCriticalNotDisk;

TEST(DeviceAndDiskTable, FirstRowThatFitsDecides) {
  const struct {
    dos::CriticalError error;  // type, code, device attributes
    dos::DosVersion version;
    uint16_t extended;
    int expected;
  } kRows[] = {
      // A sharing or lock violation wins over every code, but only where 59h exists.
      {{0, 0x02, 0}, kDos3, 0x20, 70},
      {{kNotDisk, 0x0C, 0}, kDos3, 0x21, 70},
      {{0, 0x02, 0}, kDos2, 0x20, 71},
      {{0, 0x00, 0}, kDos3, 0x13, 70},           // write-protected
      {{kNotDisk, 0x01, 0}, kDos3, 0, 68},       // unknown unit
      {{kNotDisk, 0x09, 0}, kDos3, 0, 27},       // out of paper
      {{kNotDisk, 0x0A, 0}, kDos3, 0, 25},       // write fault
      {{0, 0x02, 0}, kDos3, 0x15, 71},           // drive not ready
      {{0x01, 0x02, 0}, kDos3, 0x15, 71},        // during a write, still a disk
      {{kNotDisk, 0x02, 0}, kDos3, 0, 24},       // device not ready
      {{kNotDisk, 0x02, 0x0080}, kDos3, 0, 71},  // the attribute bit makes it a disk
      {{kNotDisk, 0x02, 0x8000}, kDos3, 0, 24},
      {{0, 0x07, 0}, kDos3, 0, 72},  // unknown medium
      {{kNotDisk, 0x07, 0}, kDos3, 0, 57},
      {{kNotDisk, 0x07, 0x0080}, kDos3, 0, 72},
      {{0, 0x0C, 0}, kDos3, 0x1F, 57},  // general failure
      {{0, 0x04, 0}, kDos3, 0, 57},     // data error
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(static_cast<int>(CriticalErrorNumber(row.error, row.version, row.extended)),
              row.expected)
        << "type " << int{row.error.type} << " code " << int{row.error.code} << " attributes "
        << row.error.device_attributes << " DOS " << int{row.version.major} << " extended "
        << row.extended;
  }
}

constexpr FileKind kDisk = FileKind::DiskFile;
constexpr FileKind kDevice = FileKind::Device;

// The opens and creates of the program's own files, one table per rule; 59h counts only from
// DOS 3.0 on.
TEST(OpenAndCreateRules, EachAnswerHasItsNumber) {
  using dos::DosError;
  EXPECT_EQ(FirstOpenErrorNumber(DosError::PathNotFound, false), ErrorNumber::PathNotFound);
  EXPECT_EQ(FirstOpenErrorNumber(DosError::AccessDenied, true), ErrorNumber::PermissionDenied);
  EXPECT_EQ(FirstOpenErrorNumber(DosError::AccessDenied, false), ErrorNumber::PathFileAccessError);
  EXPECT_EQ(FirstOpenErrorNumber(DosError::TooManyOpenFiles, false), ErrorNumber::TooManyFiles);
  const struct {
    DosError error;
    dos::DosVersion version;
    uint16_t extended;
    ErrorNumber expected;
  } kCreates[] = {
      {DosError::AccessDenied, kDos3, 0x52, ErrorNumber::TooManyFiles},
      {DosError::AccessDenied, kDos3, 0x05, ErrorNumber::PathFileAccessError},
      {DosError::AccessDenied, kDos2, 0, ErrorNumber::TooManyFiles},
      {DosError::FileNotFound, kDos3, 0x02, ErrorNumber::FileNotFound},
      {DosError::TooManyOpenFiles, kDos3, 0x04, ErrorNumber::TooManyFiles},
  };
  for (const auto& row : kCreates) {
    EXPECT_EQ(CreateErrorNumber(row.error, row.version, row.extended), row.expected)
        << static_cast<int>(row.error) << " DOS " << int{row.version.major};
  }
  EXPECT_EQ(SecondOpenErrorNumber(DosError::AccessDenied, true), ErrorNumber::PermissionDenied);
  EXPECT_EQ(SecondOpenErrorNumber(DosError::FileNotFound, false), ErrorNumber::FileNotFound);
  EXPECT_EQ(SecondOpenErrorNumber(DosError::InvalidHandle, false), ErrorNumber::TooManyFiles);
}

TEST(RefusedTransfer, DeviceThenSharingThenAccess) {
  const struct {
    FileKind kind;
    dos::DosVersion version;
    uint16_t extended;
    int expected;
  } kRows[] = {
      {kDevice, kDos3, 0x20, 57}, {kDevice, kDos2, 0, 57},  {kDisk, kDos3, 0x20, 70},
      {kDisk, kDos3, 0x21, 70},   {kDisk, kDos2, 0x20, 75}, {kDisk, kDos3, 0x05, 75},
      {kDisk, kDos3, 0x1F, 75},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(static_cast<int>(RefusedTransferNumber(row.kind, row.version, row.extended)),
              row.expected)
        << (row.kind == kDevice) << " DOS " << int{row.version.major} << " extended "
        << row.extended;
  }
}

class Rules : public ScriptedRun {};

// A disk failure inside a real file service reaches the handler the start checks installed: one
// report, no question, and the failed call never comes back.
TEST_F(Rules, CriticalErrorInAFileService_EndsWithItsNumber) {
  const struct {
    std::string_view rule;
    std::string_view text;
  } kRows[] = {
      {"open=crit=02", "Disk not ready"},
      {"open=crit=02,notdisk", "Device timeout"},
      {"open=crit=02,notdisk,attr=0080", "Disk not ready"},
      {"open=crit=07", "Disk-media error"},
      {"open=crit=09,notdisk", "Out of paper"},
  };
  for (const auto& row : kRows) {
    StartRow();
    ASSERT_TRUE(dos::script::LoadRules(row.rule));
    EnterStep(StepLocation(9, 1));
    bool came_back = false;
    EXPECT_EQ(RunToEnd([&] {
                (void)dos::Open("C:\\ANY.TXT", dos::OpenAccess::Read);
                came_back = true;
              }),
              kFailedRun);
    EXPECT_FALSE(came_back) << row.rule;
    EXPECT_EQ(output_, Report(row.text, "0901")) << row.rule;
    EXPECT_TRUE(AllVectorsAsAtStart());
  }
}

// The write-protect row resets the disk first; a critical error of that reset is ignored, so
// the write-protected disk is what the user is told about.
TEST_F(Rules, WriteProtected_ResetsDiskAndIgnoresItsCriticalError) {
  StartRun();
  ASSERT_TRUE(dos::script::LoadRules("create=crit=00,write;resetdisk#1=crit=0C;resetdisk#2=1"));
  EXPECT_EQ(RunToEnd([] { (void)dos::Create("C:\\NEW.TXT", 0); }), kFailedRun);
  EXPECT_EQ(output_, Report("Permission denied", "0000"));
  // The second reset is the test's own: the handler made exactly one.
  std::optional<dos::script::Answer> second =
      dos::script::Intercept(dos::script::Service::ResetDisk);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->error, dos::DosError::InvalidFunction);
}

// 59h is read in the handler only where it exists.
TEST_F(Rules, SharingViolationInTheHandler_OnlyUnderDos3) {
  const struct {
    dos::DosVersion version;
    std::string_view text;
  } kRows[] = {{kDos3, "Permission denied"}, {kDos2, "Device I/O error"}};
  for (const auto& row : kRows) {
    StartRow(row.version);
    // The failing call's extended error, as 59h reports it from inside int 24h.
    ASSERT_TRUE(dos::script::LoadRules("open=crit=0C,x=20"));
    EXPECT_EQ(RunToEnd([] { (void)dos::Open("C:\\LOCKED.TXT", dos::OpenAccess::Read); }),
              kFailedRun);
    EXPECT_EQ(output_, Report(row.text, "0000"));
  }
}

// Under DOS 2 there is no 59h: a stale extended error of an earlier call means nothing.
TEST_F(Rules, ExtendedErrorIsAskedOnlyFromDos3On) {
  StartRow(kDos2);
  dos::RecordExtendedError(0x20);
  EXPECT_EQ(ExtendedErrorCode(kDos2), 0);
  EXPECT_FALSE(IsSharingOrLockViolation());
  EXPECT_EQ(ExtendedErrorCode(kDos3), 0x20);
}

TEST_F(Rules, RefusedClose_JudgedByTheExtendedError) {
  const struct {
    dos::DosVersion version;
    std::string_view rule;
    FileKind kind;
    bool sharing;
    std::string_view text;
  } kRows[] = {
      {kDos3, "close=5,x=20", kDisk, true, "Permission denied"},
      {kDos3, "close=5,x=21", kDisk, true, "Permission denied"},
      {kDos2, "close=5,x=20", kDisk, false, "Path/File access error"},
      {kDos3, "close=6", kDisk, false, "Path/File access error"},
      {kDos3, "close=5,x=20", kDevice, true, "Device I/O error"},
  };
  for (const auto& row : kRows) {
    StartRow(row.version);
    ASSERT_TRUE(dos::script::LoadRules(row.rule));
    EXPECT_FALSE(dos::Close(7).ok()) << row.rule;
    EXPECT_EQ(IsSharingOrLockViolation(), row.sharing) << row.rule;
    EXPECT_EQ(RunToEnd([&] { RaiseRefusedTransfer(row.kind); }), kFailedRun);
    EXPECT_EQ(output_, Report(row.text, "0000")) << row.rule;
  }
}

TEST_F(Rules, MemoryAnswers) {
  StartRun();
  EXPECT_FALSE(CheckMemoryAnswer(dos::MemoryAnswer{dos::DosError::None, 100, 0}));
  EXPECT_TRUE(CheckMemoryAnswer(dos::MemoryAnswer{dos::DosError::NotEnoughMemory, 100, 0}));
  EXPECT_EQ(output_, "");
  RunToEnd([] { EndRun(); });
  const struct {
    dos::DosError error;
    std::string_view expected;
  } kFatal[] = {
      {dos::DosError::ArenaTrashed, "\r\nDOS memory-arena error\r\n"},
      {dos::DosError::InvalidBlock, "\r\nFar heap corrupt\r\n"},
      {dos::DosError::InvalidFunction, "\r\nFar heap corrupt\r\n"},
  };
  for (const auto& row : kFatal) {
    StartRun();
    output_.clear();
    EXPECT_EQ(RunToEnd([&] {
                (void)CheckMemoryAnswer(dos::MemoryAnswer{row.error, 0, 0});
              }),
              kFailedRun);
    EXPECT_EQ(output_, row.expected);
  }
}

// The host's divide fault enters vector 00h; the report is written, and the process ends with
// exit code 0. In a child process, since the trap arrives as a signal.
void DivideAndReport() {
  static std::string captured;
  dos::script::Reset();
  dos::script::CaptureStandardOutput(&captured);
  dos::script::SetStandardHandleInfo(dos::kStandardOutput, testing_support::kDiskFileInfo);
  dos::script::SetTerminateHook([](uint8_t code) {
    std::fputs(captured.c_str(), stderr);
    std::_Exit(code);
  });
  char name[] = "pellaxo";
  char* argv[] = {name, nullptr};
  dos::StartProcess(1, argv, "command.com");
  SetModuleName(testing_support::kScriptedModule);
  RunStartChecks();
  EnterStep(StepLocation(3, 4));
  std::raise(SIGFPE);
}

TEST(DivideError, RaisesDivisionByZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DivideAndReport(), ::testing::ExitedWithCode(kFailedRun),
              testing_support::ErrorReportLine("Division by zero", testing_support::kScriptedModule,
                                               "0304"));
}

}  // namespace
}  // namespace pell
