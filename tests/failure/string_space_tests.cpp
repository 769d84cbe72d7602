#include <gtest/gtest.h>

#include "failure/failure.h"
#include "failure/support/scripted_run.h"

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
  EXPECT_EQ(output_, "\r\nIllegal function call in module PELLAXO  at address 0000:0000\r\n");
}

TEST_F(StringLimits, FullStringArea_IsOutOfStringSpace) {
  StartRun();
  ChargeStringSpace(kStringAreaBytes - 12);
  ChargeStringSpace(12);
  ReleaseStringSpace(12);
  ChargeStringSpace(12);
  EXPECT_EQ(output_, "");
  EXPECT_EQ(RunToEnd([] { ChargeStringSpace(1); }), kFailedRun);
  EXPECT_EQ(output_, "\r\nOut of string space in module PELLAXO  at address 0000:0000\r\n");
}

TEST_F(StringLimits, EveryRunStartsWithAnEmptyArea) {
  StartRun();
  ChargeStringSpace(kStringAreaBytes);
  RunToEnd([] { EndRun(); });
  StartRun();
  ChargeStringSpace(kStringAreaBytes);
  EXPECT_EQ(output_, "");
  RunToEnd([] { EndRun(); });
}

}  // namespace
}  // namespace pell
