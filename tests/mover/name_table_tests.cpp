// The NameTable in the bulk storage: what goes in comes out, in order, flags and blanks kept.
#include <gtest/gtest.h>

#include "mover/name_table.h"

namespace {

using pell::NameEntry;
using pell::NameTable;

// The names are compared byte for byte, so trimming the blanks inside "NAME    .EXT" or dropping
// the final dot of "NOEXT." would fail here. An entry built from a name alone must start with
// passed_over false.
TEST(NameTable, KeepsEveryNameInOrderWithItsBlanks) {
  NameTable table;
  const std::string names[] = {"A.TXT", "ABCDEFGH.XYZ", "NAME    .EXT", "NOEXT.", "X^Y.%&"};
  for (const std::string& name : names) table.push_back(NameEntry{name});
  ASSERT_EQ(table.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(table[i].name, names[i]);
    EXPECT_FALSE(table[i].passed_over);
  }
}

TEST(NameTable, GrowsFarBeyondWhatTheDataSegmentWouldHold) {
  NameTable table;
  // One probe in the middle, at index 6543, joins the two ends, so records lost or shifted while
  // the storage grows would show.
  constexpr size_t kNames = 12000;
  for (size_t i = 0; i < kNames; ++i) table.push_back(NameEntry{"F" + std::to_string(i) + ".TXT"});
  ASSERT_EQ(table.size(), kNames);
  EXPECT_EQ(table.front().name, "F0.TXT");
  EXPECT_EQ(table[6543].name, "F6543.TXT");
  EXPECT_EQ(table.back().name, "F11999.TXT");
}

TEST(NameTable, MarksOneEntryPassedOverAndLeavesTheOthers) {
  // Entry 1 starts out flagged, so the two calls below cover both directions: setting the flag on
  // 2 and taking it off 1.
  NameTable table = {{"ONE.TXT", false}, {"TWO.TXT", true}, {"THREE.TXT", false}};
  table.SetPassedOver(2, true);
  table.SetPassedOver(1, false);
  EXPECT_FALSE(table[0].passed_over);
  EXPECT_FALSE(table[1].passed_over);
  EXPECT_TRUE(table[2].passed_over);
  EXPECT_EQ(table[2].name, "THREE.TXT");
}

TEST(NameTable, ClearStartsAfresh) {
  NameTable table = {{"OLD.TXT", true}};
  table.clear();
  EXPECT_TRUE(table.empty());
  table.push_back(NameEntry{"NEW.TXT"});
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].name, "NEW.TXT");
  EXPECT_FALSE(table[0].passed_over);
}

}  // namespace
