// What the standard handles are, as the host gives them: the test program runs itself with its
// handles redirected by a shell and reports what device information says about them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProbeVariable = "PELL_PROBE_STANDARD_HANDLES";

// Run only inside the child: writes "input output" device information to the named file.
TEST(StandardHandleProbe, Report) {
  const char* report = std::getenv(kProbeVariable);
  if (report == nullptr) GTEST_SKIP() << "runs only as the child of StandardHandles tests";
  dos::DosResult<uint16_t> input = dos::GetDeviceInfo(dos::kStandardInput);
  dos::DosResult<uint16_t> output = dos::GetDeviceInfo(dos::kStandardOutput);
  testing_support::WriteFile(report,
                             std::to_string(input.value()) + " " + std::to_string(output.value()));
}

// Run only inside the child: writes what a write to standard output answered to the named file.
TEST(StandardHandleProbe, WriteReport) {
  const char* report = std::getenv(kProbeVariable);
  if (report == nullptr) GTEST_SKIP() << "runs only as the child of StandardHandles tests";
  dos::DosResult<uint16_t> written = dos::Write(dos::kStandardOutput, "abc", 3);
  testing_support::WriteFile(report, written ? "wrote " + std::to_string(written.value())
                                             : "error " + std::to_string(int(written.error())));
}

std::string Probe(const std::string& redirections, const std::string& probe = "Report") {
  testing_support::TempDir directory;
  fs::path report = directory.path() / "report";
  fs::path self = fs::read_symlink("/proc/self/exe");
  std::string command = std::string(kProbeVariable) + "='" + report.string() + "' '" +
                        self.string() + "' --gtest_filter=StandardHandleProbe." + probe + " " +
                        redirections;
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
  EXPECT_EQ(Probe("> /dev/full", "WriteReport"), "wrote 0");
  EXPECT_EQ(Probe("> /dev/null", "WriteReport"), "wrote 3");
}

}  // namespace
