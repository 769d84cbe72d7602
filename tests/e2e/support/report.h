// What the real programs print, as the end-to-end tests expect it byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "support/dos_path.h"
#include "support/error_report_line.h"

namespace testing_support {

struct Program {
  std::string file;         // the built program
  std::string name;         // as the reports name it
  std::string interpreter;  // the interpreter it ships with, installed beside it
};
inline const Program kPellaxo{"pellaxo", "PELLAXO", "command.com"};
inline const Program kPelluxo{"pelluxo", "PELLUXO", "ndos.com"};
inline void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

inline constexpr std::string_view kListingFile = "DIR1.LST";
inline constexpr size_t kLineWidth = 80;
inline constexpr std::string_view kBuilding = "Building list of all files in ";
inline constexpr std::string_view kFinding = "FINDING 0-Byte Files.  This may take a while.\r\n\r\n";
inline constexpr std::string_view kMoving = "Moving 0-Byte files.\r\n\r\n";
inline constexpr std::string_view kDeleting = "Deleting old 0-byte files'\r\n\r\n";

// The exit status that goes with a report: after a run that went to its end (its last line
// thanks the user) 0, or 2 when it left collected files in the source; 1 after any error report
// or fatal message.
inline constexpr std::string_view kLastLine = "Thanks for using a tolvane product\r\n";
inline constexpr int kExitFilesLeft = 2;
enum class Left { None, Files };
inline int ExitCodeOfReport(std::string_view output, Left left = Left::None) {
  if (!output.ends_with(kLastLine)) return 1;
  return left == Left::Files ? kExitFilesLeft : 0;
}

// The target directory a program makes of its command tail: upper case, one backslash after.
inline std::string TargetOf(const std::string& argument) {
  return Upper(argument) + "\\";
}

// The report up to the listing command: title, empty line, the target line by the fit rule,
// empty line.
inline std::string ReportHead(const std::string& target) {
  std::string head = "0-Byte file mover for systems using NDOS.\r\n\r\n";
  head += kBuilding;
  if (kBuilding.size() + target.size() > kLineWidth) head += "\r\n";
  return head + target + "\r\n\r\n";
}

// From the empty line after the delete phase to the end.
inline std::string ReportTail(const Program& program, size_t moved) {
  return "\r\nAll Done!!!\r\n" + program.name + " has moved  " + std::to_string(moved) +
         "  files.\r\nThanks for using a tolvane product\r\n";
}

inline std::string FullReport(const Program& program, const std::string& target, size_t moved) {
  return ReportHead(target) + std::string(kFinding) + std::string(kMoving) +
         std::string(kDeleting) + ReportTail(program, moved);
}

// The error report after what was printed before it: it starts on a new line, and the address
// is four upper-case hexadecimal digits, a colon and four more.
inline void ExpectErrorReport(const std::string& output, const std::string& before,
                              const Program& program, const std::string& message) {
  std::string expected = before + "\r\n" + ErrorReportStart(message, program.name);
  ASSERT_EQ(output.substr(0, expected.size()), expected) << output;
  std::string address = output.substr(expected.size());
  ASSERT_EQ(address.size(), 11u) << output;
  for (size_t i = 0; i < 9; ++i) {
    char c = address[i];
    bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    EXPECT_TRUE(i == 4 ? c == ':' : hex) << output;
  }
  EXPECT_EQ(address.substr(9), "\r\n") << output;
}

}  // namespace testing_support
