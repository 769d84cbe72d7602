// The one line a failing run reports, as the programs print it.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// The report up to its address: "<message> in module <MODULE>  at address ".
inline std::string ErrorReportStart(std::string_view message, std::string_view module) {
  return std::string(message) + " in module " + std::string(module) + "  at address ";
}

// "<message> in module <MODULE>  at address 0000:<location>": the text of the report on its own
// row, as a screen shows it.
inline std::string ErrorReportText(std::string_view message, std::string_view module,
                                   std::string_view location) {
  return ErrorReportStart(message, module) + "0000:" + std::string(location);
}

// The report as written: it starts on a new line and ends the line it is on.
inline std::string ErrorReportLine(std::string_view message, std::string_view module,
                                   std::string_view location) {
  return "\r\n" + ErrorReportText(message, module, location) + "\r\n";
}

}  // namespace testing_support
