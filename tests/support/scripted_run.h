// In-process runs on the scripted DOS: an end (Terminate) throws instead of ending the test
// program, standard output is captured, and every vector is put back between tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "failure/end_state.h"
#include "failure/error_location.h"
#include "failure/start_checks.h"
#include "platform/dos/machine.h"
#include "platform/dos/scripted/script.h"
#include "support/error_report_line.h"

namespace testing_support {

struct Ended {
  uint8_t return_code = 0;
};

// The return codes of the two kinds of end: a complete run, and every failure.
inline constexpr int kCompleteRun = 0;
inline constexpr int kFailedRun = 1;

// An end of a process takes the marks of its end with it; one that throws clears them, so that
// the next in-process run ends afresh.
inline void ThrowEnded(uint8_t return_code) {
  pell::ending::State().ending = false;
  pell::ending::State().critical_handler_running = false;
  throw Ended{return_code};
}

// The module the runs report their errors in.
inline constexpr std::string_view kScriptedModule = "PELLAXO";

// A disk file as 4400h describes it (drive C:), and the console device.
inline constexpr uint16_t kDiskFileInfo = 0x0002;
inline constexpr uint16_t kConsoleInputInfo = 0x0081;
inline constexpr uint16_t kConsoleOutputInfo = 0x0082;

class ScriptedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScript();
    for (size_t i = 0; i < vectors_at_start_.size(); ++i) {
      vectors_at_start_[i] = dos::GetVector(static_cast<uint8_t>(i));
    }
    break_at_start_ = dos::GetBreakChecking();
    mask_at_start_ = dos::ReadInterruptMask();
    dos::script::SetStandardHandleInfo(dos::kStandardInput, kDiskFileInfo);
    dos::script::SetStandardHandleInfo(dos::kStandardOutput, kDiskFileInfo);
    pell::SetModuleName(kScriptedModule);
    pell::EnterStep(pell::ErrorLocation{});
  }

  void TearDown() override {
    for (size_t i = 0; i < vectors_at_start_.size(); ++i) {
      dos::SetVector(static_cast<uint8_t>(i), vectors_at_start_[i]);
    }
    dos::SetBreakChecking(break_at_start_);
    dos::WriteInterruptMask(mask_at_start_);
    dos::script::Reset();
  }

  // The script emptied, the end and standard output taken over again, nothing captured yet.
  void ResetScript() {
    dos::script::Reset();
    dos::script::SetTerminateHook(ThrowEnded);
    dos::script::CaptureStandardOutput(&output_);
    output_.clear();
  }

  void Script(const std::string& rules) { ASSERT_TRUE(dos::script::LoadRules(rules)) << rules; }

  // A fresh script for the next row of a table, without the start checks.
  void Rescript(const std::string& rules) {
    ResetScript();
    Script(rules);
  }

  // The error report of a run of this fixture, at `location` (offset in segment 0000).
  static std::string Report(std::string_view message, std::string_view location) {
    return ErrorReportLine(message, kScriptedModule, location);
  }

  // What `step` printed when it ended the run, which every end of a step does as a failure;
  // "no end" when it returned.
  std::string EndOf(const std::function<void()>& step) {
    try {
      step();
    } catch (const Ended& ended) {
      EXPECT_EQ(ended.return_code, kFailedRun);
      return output_;
    }
    return "no end";
  }

  // Runs `body`, which must end the run; the return code it ended with, -1 when it returned.
  int RunToEnd(const std::function<void()>& body) {
    try {
      body();
    } catch (const Ended& ended) {
      return ended.return_code;
    }
    ADD_FAILURE() << "the run did not end";
    return -1;
  }

  // A fresh run for the next row of a table: the script emptied, the end and standard output
  // taken over again, the start checks made (under `version` when given), nothing captured yet.
  void StartRow(std::optional<dos::DosVersion> version = std::nullopt) {
    ResetScript();
    dos::script::SetStandardHandleInfo(dos::kStandardOutput, kDiskFileInfo);
    if (version) dos::script::SetVersion(*version);
    StartRun();
    output_.clear();
  }

  // The start checks of a healthy start, which end nothing.
  void StartRun() {
    try {
      pell::RunStartChecks();
    } catch (const Ended&) {
      ADD_FAILURE() << "the start checks ended the run";
    }
  }

  bool AllVectorsAsAtStart() const {
    for (size_t i = 0; i < vectors_at_start_.size(); ++i) {
      if (!(dos::GetVector(static_cast<uint8_t>(i)) == vectors_at_start_[i])) return false;
    }
    return true;
  }

  std::string output_;
  std::array<dos::Vector, 256> vectors_at_start_{};
  bool break_at_start_ = false;
  uint8_t mask_at_start_ = 0;
};

}  // namespace testing_support
