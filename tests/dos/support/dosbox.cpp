/*
 * Prepares and runs DOS command lines in DOSBox and decodes what they leave behind. Run turns the
 * collected lines into RUN.BAT on C: and hands the drives to a shell script, while CopyDrive fills
 * D: with the tools, the built programs and a batch file that records ERRORLEVEL. The readers then
 * turn result files into numbers, screen and vector dumps or directory trees. They report a
 * missing or malformed file through their return value, so a test can fail on it with its own
 * message.
 */
#include "dos/support/dosbox.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dos_testing {

namespace {

std::string SourceDir() {
#ifdef PELL_SOURCE_DIR
  return PELL_SOURCE_DIR;
#else
  return ".";
#endif
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::error_code ignored;
    // An empty PATH entry is skipped, and the error_code overload makes an unreadable directory
    // count as not found instead of throwing.
    if (!dir.empty() && fs::exists(fs::path(dir) / program, ignored)) return true;
  }
  return false;
}

// ERRLVL.BAT file: writes ERRORLEVEL as decimal text into the file named by its argument.
// IF ERRORLEVEL n holds for n and every level above it, so the tests go down from 255 and
// the first that holds jumps to the line for its level. (A redirection on an IF line is
// made even when the condition fails, truncating the file: hence the jumps.) ECHO, GOTO
// and CALL leave ERRORLEVEL as it was.
std::string ErrorLevelBatch() {
  std::string batch = "@ECHO OFF\r\n";
  for (int level = 255; level >= 1; --level) {
    batch += "IF ERRORLEVEL " + std::to_string(level) + " GOTO L" + std::to_string(level) + "\r\n";
  }
  // Reached only when no IF held, so the level is 0.
  batch += "ECHO 0> %1\r\nGOTO END\r\n";
  for (int level = 1; level <= 255; ++level) {
    batch +=
        ":L" + std::to_string(level) + "\r\nECHO " + std::to_string(level) + "> %1\r\nGOTO END\r\n";
  }
  return batch + ":END\r\n";
}

std::string Tail(const std::string& text, size_t size) {
  return text.size() <= size ? text : text.substr(text.size() - size);
}

}  // namespace

std::string WhyNoDosBox() {
  if (!OnPath("dosbox")) return "dosbox is not installed (Debian package dosbox)";
  return "";
}

fs::path DosBuildDir() {
  // The environment variable wins over the directory compiled in; set but empty, it counts as
  // unset.
  if (const char* dir = std::getenv("PELL_DOS_BUILD_DIR"); dir && *dir) return dir;
#ifdef PELL_DOS_BUILD_DIR
  return PELL_DOS_BUILD_DIR;
#else
  return "build-dos";
#endif
}

fs::path ToolsDir() {
#ifdef PELL_DOS_TOOLS_DIR
  return PELL_DOS_TOOLS_DIR;
#else
  return "tools";
#endif
}

std::string WhyNoDosBuild() {
  if (std::string why = WhyNoDosBox(); !why.empty()) return why;
  for (const std::string& file : kDosFiles) {
    if (!fs::exists(DosBuildDir() / file)) {
      return "no DOS build: " + (DosBuildDir() / file).string() +
             " is missing (cmake --build of the Linux build makes it)";
    }
  }
  return "";
}

// Tools are matched by the exact extension .COM. A program file that can't be copied is passed
// over here without an error; WhyNoDosBuild is what names a missing one.
void DosBox::CopyDrive() {
  for (const fs::directory_entry& tool : fs::directory_iterator(ToolsDir())) {
    if (tool.path().extension() == ".COM") fs::copy_file(tool.path(), D() / tool.path().filename());
  }
  for (const std::string& file : kDosFiles) {
    std::error_code missing;
    fs::copy_file(DosBuildDir() / file, D() / file, missing);
  }
  testing_support::WriteFile(D() / "ERRLVL.BAT", ErrorLevelBatch());
}

std::string DosBox::Run(std::chrono::seconds limit) {
  std::string batch = "@ECHO OFF\r\n";
  // Goes before the case's lines so that KEYTYPE is already resident when they run.
  if (key_typer_ == KeyTyper::kResident) batch += "D:\\KEYTYPE\r\n";
  for (const std::string& line : lines_) batch += line + "\r\n";
  testing_support::WriteFile(C() / "RUN.BAT", batch);

  testing_support::ProgramRun run;
  run.path = "/bin/bash";
  run.args = {SourceDir() + "/tests/dos/run_dosbox.sh",
              "-t",
              std::to_string(limit.count()),
              "-l",
              (scratch_.path() / "dosbox.log").string(),
              "-d",
              D().string()};
  for (const fs::path& drive : more_drives_) {
    run.args.push_back("-d");
    run.args.push_back(drive.string());
  }
  run.args.push_back(C().string());
  // Longer than the limit given to the script, which leaves the script 30 seconds to end by its
  // own limit first.
  run.timeout = limit + 30s;
  testing_support::RunResult result = testing_support::RunProgram(run);
  if (result.exit_code == 0) return "";
  return "DOSBox run failed (" + std::to_string(result.exit_code) + "): " + result.error_output +
         "\n--- end of the DOSBox log:\n" +
         Tail(ReadIfExists(scratch_.path() / "dosbox.log"), 2000);
}

// Returns -1 for a missing or empty file and for anything but digits before the trailing blanks
// and line ends. At most 9 digits are taken, since 999999999 still fits a 32-bit long and stol
// can't overflow.
long ReadNumber(const fs::path& file) {
  std::string text = ReadIfExists(file);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  return std::stol(text);
}

int ReadErrorLevel(const fs::path& file) {
  const long level = ReadNumber(file);
  // The -1 of an unreadable file passes this test and is returned unchanged; 256 and above become
  // -1 too.
  return level <= 255 ? static_cast<int>(level) : -1;
}

std::string ScreenDump::Row(int row) const {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    // Each cell is a character byte followed by its attribute byte: row 1, column 2 has its
    // character at (80 + 2) * 2 = 164. Rows count from 0.
    text += static_cast<char>(cells[(row * 80 + column) * 2]);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

std::optional<ScreenDump> ReadScreenDump(const fs::path& file) {
  const std::string bytes = ReadIfExists(file);
  // 4000 bytes of cells and 8 of cursor and mode data, plus 2 in a dump that carries a key count.
  // Checking the size first keeps the fixed offsets below in range.
  if (bytes.size() != 4008 && bytes.size() != 4010) return std::nullopt;
  ScreenDump dump;
  for (size_t i = 0; i < dump.cells.size(); ++i) dump.cells[i] = static_cast<uint8_t>(bytes[i]);
  auto byte = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
  dump.cursor_start = byte(4000);
  dump.cursor_end = byte(4001);
  dump.cursor_row = byte(4002);
  dump.cursor_column = byte(4003);
  dump.mode = byte(4004);
  dump.columns = byte(4005);
  dump.last_row = byte(4006);
  // The count is stored low byte first.
  if (bytes.size() == 4010) dump.keys_typed = byte(4008) | byte(4009) << 8;
  return dump;
}

std::optional<VectorDump> ReadVectorDump(const fs::path& file) {
  const std::string bytes = ReadIfExists(file);
  // 256 vectors of 4 bytes and the Ctrl-Break flag after them.
  if (bytes.size() != 1025) return std::nullopt;
  VectorDump dump;
  for (size_t i = 0; i < 256; ++i) {
    auto word = [&](size_t at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) |
                                   static_cast<uint8_t>(bytes[at + 1]) << 8);
    };
    // The offset is stored before the segment, each low byte first: bytes 34 12 00 F0 become
    // F0001234h, which VectorChanges prints as F000:1234.
    dump.vectors[i] = word(i * 4 + 2) << 16 | word(i * 4);
  }
  dump.ctrl_break = static_cast<uint8_t>(bytes[1024]);
  return dump;
}

// Gives one entry per differing vector, such as 1Bh=F000:1234->0812:0010, so comparing with an
// empty list shows every change in the failure message.
std::vector<std::string> VectorChanges(const VectorDump& before, const VectorDump& after) {
  auto text = [](uint32_t vector) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04X:%04X", vector >> 16, vector & 0xffff);
    return std::string(buffer);
  };
  std::vector<std::string> changes;
  for (size_t i = 0; i < 256; ++i) {
    if (before.vectors[i] == after.vectors[i]) continue;
    char number[8];
    std::snprintf(number, sizeof number, "%02zXh", i);
    changes.push_back(std::string(number) + "=" + text(before.vectors[i]) + "->" +
                      text(after.vectors[i]));
  }
  return changes;
}

Tree ReadTree(const fs::path& root) {
  Tree tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
    // Directories get an entry as well, so an empty one that appears or vanishes changes the tree.
    tree[name] = entry.is_directory() ? "<dir>" : testing_support::ReadFile(entry.path());
  }
  return tree;
}

std::string WithoutErrorLocation(std::string report) {
  const std::string marker = " at address ";
  for (size_t at = report.find(marker); at != std::string::npos; at = report.find(marker, at + 1)) {
    const size_t digits = at + marker.size();
    if (digits + 9 <= report.size() && report[digits + 4] == ':') {
      report.replace(digits, 9, "????:????");
    }
  }
  return report;
}

std::vector<std::string> ReportLines(const std::string& report) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = report.find("\r\n"); end != std::string::npos;
       end = report.find("\r\n", start)) {
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  // Only text after the last CR LF makes a further line: "A\r\n\r\nB" gives A, an empty line and
  // B, while "A\r\n" gives just A.
  if (start < report.size()) lines.push_back(report.substr(start));
  return lines;
}

std::string ReadIfExists(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return "";
  return testing_support::ReadFile(file);
}

}  // namespace dos_testing
