// What the standard handles are, as the host gives them: a probe program is started by a shell
// with its handles redirected and reports what device information says about them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Runs the probe (tests/platform_dos/tools/) with the given redirections and returns its report.
std::string Probe(const std::string& redirections, const std::string& mode = "info") {
  testing_support::TempDir directory;
  fs::path report = directory.path() / "report";
  fs::path probe = fs::path(PELL_BUILD_DIR) / "tests" / "standard_handles_probe";
  std::string command =
      "'" + probe.string() + "' '" + report.string() + "' " + mode + " " + redirections;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return testing_support::ReadFile(report);
}

TEST(StandardHandles, TellFilesFromNulFromPipes) {
  testing_support::TempDir directory;
  std::string file = (directory.path() / "out.txt").string();
  testing_support::WriteFile(directory.path() / "in.txt", "x");
  std::string in_file = (directory.path() / "in.txt").string();
  // A file is a disk file of drive C:, NUL a device without console bits, a pipe a device.
  EXPECT_EQ(Probe("< '" + in_file + "' > '" + file + "'"), "2 2");
  EXPECT_EQ(Probe("< /dev/null > /dev/null"), "132 132");
  EXPECT_EQ(Probe("< /dev/null | cat > /dev/null"), "132 128");
}

TEST(StandardHandles, AFullDiskIsAShortWriteNotAnError) {
  EXPECT_EQ(Probe("> /dev/full", "write"), "wrote 0");
  EXPECT_EQ(Probe("> /dev/null", "write"), "wrote 3");
}

}  // namespace
