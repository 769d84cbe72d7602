/*
 * Checks the exact wording that MessageText gives for error numbers and FatalText for fatal
 * messages, calling both directly, with no scripted run to start.
 */
#include <gtest/gtest.h>

#include "failure/error_numbers.h"

namespace pell {
namespace {

// Rows hold plain integers, cast at the call, so each text is tied to the numeric value and not to
// an enumerator's name.
TEST(MessageTable, GivesEachRaisedNumberItsText) {
  const struct {
    int number;
    std::string_view text;
  } kRows[] = {
      {5, "Illegal function call"}, {6, "Overflow"},
      {7, "Out of memory"},         {11, "Division by zero"},
      {14, "Out of string space"},  {16, "String formula too complex"},
      {24, "Device timeout"},       {25, "Device fault"},
      {27, "Out of paper"},         {52, "Bad file name or number"},
      {53, "File not found"},       {57, "Device I/O error"},
      {58, "File already exists"},  {64, "Bad file name"},
      {67, "Too many files"},       {68, "Device unavailable"},
      {70, "Permission denied"},    {71, "Disk not ready"},
      {72, "Disk-media error"},     {75, "Path/File access error"},
      {76, "Path not found"},       {77, "Source is the current directory"},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(MessageText(static_cast<ErrorNumber>(row.number)), row.text) << row.number;
  }
}

TEST(MessageTable, NumberWithoutText_IsUnprintableError) {
  // Probes the gaps and edges of the table above: 4 and 8 enclose 5 to 7, 69 lies between 68 and
  // 70, 78 is one past the last.
  for (int number : {0, 1, 4, 8, 54, 69, 78, 255}) {
    EXPECT_EQ(MessageText(static_cast<ErrorNumber>(number)), "Unprintable error") << number;
  }
}

// The texts are bare; the line breaks around them in a run's output are not part of them.
TEST(MessageTable, FatalMessages) {
  EXPECT_EQ(FatalText(FatalMessage::RequiresDos210), "Requires DOS 2.10 or later");
  EXPECT_EQ(FatalText(FatalMessage::MemoryArenaError), "DOS memory-arena error");
  EXPECT_EQ(FatalText(FatalMessage::FarHeapCorrupt), "Far heap corrupt");
}

}  // namespace
}  // namespace pell
