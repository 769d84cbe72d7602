// The MessageTable: the texts of the error numbers a step can raise, and the fatal system
// messages that have no number.
#include <array>
#include <utility>

#include "failure/error_numbers.h"

namespace pell {
namespace {

// Supplies the wording that the error and fatal ends print. Numbered errors are looked up in a
// constant table, fatal messages in a switch, and both fall back to the same text when nothing
// fits. The views returned point at string literals, so they stay valid for the whole run and need
// no memory even when the error is "Out of memory".
constexpr std::string_view kUnprintable = "Unprintable error";

// The size must follow the rows: one too many does not compile, while a missing one leaves a pair
// with number 0 and empty text.
constexpr std::array<std::pair<ErrorNumber, std::string_view>, 22> kMessageTable{{
    {ErrorNumber::IllegalFunctionCall, "Illegal function call"},
    {ErrorNumber::Overflow, "Overflow"},
    {ErrorNumber::OutOfMemory, "Out of memory"},
    {ErrorNumber::DivisionByZero, "Division by zero"},
    {ErrorNumber::OutOfStringSpace, "Out of string space"},
    {ErrorNumber::StringFormulaTooComplex, "String formula too complex"},
    {ErrorNumber::DeviceTimeout, "Device timeout"},
    {ErrorNumber::DeviceFault, "Device fault"},
    {ErrorNumber::OutOfPaper, "Out of paper"},
    {ErrorNumber::BadFileNameOrNumber, "Bad file name or number"},
    {ErrorNumber::FileNotFound, "File not found"},
    {ErrorNumber::DeviceIoError, "Device I/O error"},
    {ErrorNumber::FileAlreadyExists, "File already exists"},
    {ErrorNumber::BadFileName, "Bad file name"},
    {ErrorNumber::TooManyFiles, "Too many files"},
    {ErrorNumber::DeviceUnavailable, "Device unavailable"},
    {ErrorNumber::PermissionDenied, "Permission denied"},
    {ErrorNumber::DiskNotReady, "Disk not ready"},
    {ErrorNumber::DiskMediaError, "Disk-media error"},
    {ErrorNumber::PathFileAccessError, "Path/File access error"},
    {ErrorNumber::PathNotFound, "Path not found"},
    {ErrorNumber::SourceIsCurrentDirectory, "Source is the current directory"},
}};

}  // namespace

// Scans from the top, so 53 stops at the eleventh row with "File not found", while a cast 54
// matches none and gets the fallback.
std::string_view MessageText(ErrorNumber number) {
  for (const auto& [listed, text] : kMessageTable) {
    if (listed == number) return text;
  }
  return kUnprintable;
}

std::string_view FatalText(FatalMessage message) {
  switch (message) {
    case FatalMessage::RequiresDos210:
      return "Requires DOS 2.10 or later";
    case FatalMessage::MemoryArenaError:
      return "DOS memory-arena error";
    case FatalMessage::FarHeapCorrupt:
      return "Far heap corrupt";
  }
  // Reached only by a value outside the three enumerators; without it such a value would run off
  // the end of the function.
  return kUnprintable;
}

}  // namespace pell
