// DOS programs under DOSBox: one DOSBox start runs a batch file of many cases, each case
// writing its own result files on drive C:, which the test reads after DOSBox has ended.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace dos_testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Why DOSBox cannot run here, or "" when it can.
std::string WhyNoDosBox();
// Why the DOS executables cannot be tested here (DOSBox missing, or no DOS build), or "".
std::string WhyNoDosBuild();

#define SKIP_WITHOUT_DOSBOX() \
  if (const std::string why = ::dos_testing::WhyNoDosBox(); !why.empty()) GTEST_SKIP() << why
#define SKIP_WITHOUT_DOS_BUILD() \
  if (const std::string why = ::dos_testing::WhyNoDosBuild(); !why.empty()) GTEST_SKIP() << why

// The DOS build under test: PELL_DOS_BUILD_DIR from the environment, else the one this
// build was configured with.
fs::path DosBuildDir();
// The test tools assembled by this build (VECDUMP.COM, KEYTYPE.COM, ...).
fs::path ToolsDir();

// The four files of the DOS build, as they are named on DOS.
inline const std::vector<std::string> kDosFiles = {"PELLAXO.EXE", "PELLUXO.EXE", "PELLCMD.COM",
                                                   "PELLNDOS.COM"};

// A deliverable on both platforms: the Linux program, and its DOS executable with the
// stand-in interpreter that tests name in COMSPEC.
struct DosProgram {
  std::string linux_file;   // in this build: pellaxo
  std::string name;         // as the reports name it: PELLAXO
  std::string executable;   // on DOS: PELLAXO.EXE
  std::string interpreter;  // on DOS: PELLCMD.COM
};
inline const DosProgram kPellaxo{"pellaxo", "PELLAXO", "PELLAXO.EXE", "PELLCMD.COM"};
inline const DosProgram kPelluxo{"pelluxo", "PELLUXO", "PELLUXO.EXE", "PELLNDOS.COM"};
inline void PrintTo(const DosProgram& program, std::ostream* out) {
  *out << program.name;
}

// One DOSBox start. Drive C: is an empty temporary directory; drive D: holds copies of the
// test tools, ERRLVL.BAT and the DOS build's four files (those that exist). Batch lines are
// collected and run by Run(), in C:\ at first.
class DosBox {
 public:
  // Whether KEYTYPE is made resident before the first line, so that no key prompt waits for a
  // key that never comes (the default), or left to the lines.
  enum class KeyTyper { kResident, kNone };
  explicit DosBox(KeyTyper typer = KeyTyper::kResident) : key_typer_(typer) { CopyDrive(); }
  const fs::path& C() const { return c_.path(); }
  const fs::path& D() const { return d_.path(); }
  // Mounts one more host directory as the next drive (E:, F:, ...).
  void Mount(const fs::path& directory) { more_drives_.push_back(directory); }
  void Line(const std::string& batch_line) { lines_.push_back(batch_line); }
  // A line that writes ERRORLEVEL, as decimal text, to the DOS file `dos_file`.
  void SaveErrorLevel(const std::string& dos_file) { Line("CALL D:\\ERRLVL.BAT " + dos_file); }
  // Writes C:\RUN.BAT and starts DOSBox on it. Returns "" when the whole batch ran, or
  // what went wrong, with the end of DOSBox's log.
  std::string Run(std::chrono::seconds limit = 120s);

 private:
  void CopyDrive();

  KeyTyper key_typer_;
  testing_support::TempDir c_;
  testing_support::TempDir d_;
  testing_support::TempDir scratch_;
  std::vector<fs::path> more_drives_;
  std::vector<std::string> lines_;
};

// The ERRORLEVEL that SaveErrorLevel wrote, or -1 when the file is missing or malformed.
int ReadErrorLevel(const fs::path& file);
// A decimal number and a line end in a file (MEMFREE's), or -1.
long ReadNumber(const fs::path& file);

// What SCRDUMP wrote (and KEYTYPE /D, which adds the count of keys typed).
struct ScreenDump {
  std::array<uint8_t, 4000> cells{};  // character and attribute of each cell, row by row
  uint8_t cursor_start = 0, cursor_end = 0, cursor_row = 0, cursor_column = 0;
  uint8_t mode = 0, columns = 0, last_row = 0;
  int keys_typed = -1;  // KEYTYPE's dump only

  // The characters of a row (0-based), trailing blanks removed.
  std::string Row(int row) const;
  uint8_t Attribute(int row, int column) const { return cells[(row * 80 + column) * 2 + 1]; }
  // The BIOS hides the cursor when bit 5 of its start line is set.
  bool CursorHidden() const { return (cursor_start & 0x20) != 0; }
};
std::optional<ScreenDump> ReadScreenDump(const fs::path& file);

// What VECDUMP wrote: the 256 interrupt vectors and the Ctrl-Break flag.
struct VectorDump {
  std::array<uint32_t, 256> vectors{};  // segment << 16 | offset
  int ctrl_break = -1;
};
std::optional<VectorDump> ReadVectorDump(const fs::path& file);
// The numbers of the vectors that differ, as "21h=0F00:1234->...".
std::vector<std::string> VectorChanges(const VectorDump& before, const VectorDump& after);

// Every entry under a directory: relative path (with '/') -> content, or "<dir>".
using Tree = std::map<std::string, std::string>;
Tree ReadTree(const fs::path& root);

// A report with the error location (the eight hexadecimal digits after " at address ")
// replaced by "????:????": it names a place in the program, which differs between builds.
std::string WithoutErrorLocation(std::string report);

// The lines of a report with CR LF line ends, without their line ends.
std::vector<std::string> ReportLines(const std::string& report);

// Text of a file, or "" when it does not exist.
std::string ReadIfExists(const fs::path& file);

}  // namespace dos_testing
