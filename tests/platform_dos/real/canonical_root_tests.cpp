// The roots of canonical names on real DOS: a drive's and a network share's, nothing below them.
#include <gtest/gtest.h>

#include "platform/dos/real/canonical_root.h"

namespace {

TEST(CanonicalRoot, DriveAndNetworkShareRootsOnly) {
  const struct {
    const char* name;
    bool root;
  } kRows[] = {
      {"C:\\", true},
      {"\\\\SERVER\\SHARE", true},
      {"\\\\SERVER\\SHARE\\", true},
      {"\\\\S\\X", true},
      {"C:\\SUB", false},
      {"C:", false},
      {"\\\\SERVER\\SHARE\\DIR", false},
      {"\\\\SERVER\\SHARE\\DIR\\", false},
      {"\\\\SERVER", false},
      {"\\\\SERVER\\", false},
      {"\\\\\\SHARE", false},
      {"\\SERVER\\SHARE", false},
      {"", false},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(dos::real::IsCanonicalRoot(row.name), row.root) << row.name;
  }
}

}  // namespace
