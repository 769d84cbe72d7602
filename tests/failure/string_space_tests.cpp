/*
 * Takes string length and the shared string area each exactly to its limit, where nothing may be
 * printed, then one past it, where the run must fail with a report.
 */
#include <gtest/gtest.h>

#include "failure/ends.h"
#include "failure/string_space.h"
#include "support/scripted_run.h"

namespace pell {
namespace {

using testing_support::kCompleteRun;
using testing_support::kFailedRun;
using testing_support::ScriptedRun;

class StringLimits : public ScriptedRun {};

TEST_F(StringLimits, LongestString_Is32767Characters) {
  StartRun();
  CheckStringLength(kMaxStringLength);
  EXPECT_EQ(output_, "");
  EXPECT_EQ(RunToEnd([] { CheckStringLength(kMaxStringLength + 1); }), kFailedRun);
  EXPECT_EQ(output_, Report("Illegal function call", "0000"));
}

TEST_F(StringLimits, FullStringArea_IsOutOfStringSpace) {
  StartRun();
  // The two charges add up to exactly kStringAreaBytes; releasing 12 and charging 12 again passes
  // only if released bytes can be reused.
  ChargeStringSpace(kStringAreaBytes - 12);
  ChargeStringSpace(12);
  ReleaseStringSpace(12);
  ChargeStringSpace(12);
  EXPECT_EQ(output_, "");
  EXPECT_EQ(RunToEnd([] { ChargeStringSpace(1); }), kFailedRun);
  EXPECT_EQ(output_, Report("Out of string space", "0000"));
}

TEST_F(StringLimits, EveryRunStartsWithAnEmptyArea) {
  StartRun();
  ChargeStringSpace(kStringAreaBytes);
  // Nothing is released before this run ends, so the second full charge fits only if the count is
  // reset between runs.
  RunToEnd([] { EndRun(); });
  StartRun();
  ChargeStringSpace(kStringAreaBytes);
  EXPECT_EQ(output_, "");
  RunToEnd([] { EndRun(); });
}

}  // namespace
}  // namespace pell
