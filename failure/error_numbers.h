// The error numbers and fatal system messages a run can end with, and their texts.
#pragma once

#include <cstdint>
#include <string_view>

namespace pell {

// The numbers the user sees in the error report; not DOS's numbers.
enum class ErrorNumber : uint8_t {
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  DivisionByZero = 11,
  OutOfStringSpace = 14,
  StringFormulaTooComplex = 16,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  DeviceIoError = 57,
  FileAlreadyExists = 58,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
  SourceIsCurrentDirectory = 77,
};

enum class FatalMessage { RequiresDos210, MemoryArenaError, FarHeapCorrupt };

// The MessageTable: the text of a number, "Unprintable error" for one without text.
std::string_view MessageText(ErrorNumber number);
std::string_view FatalText(FatalMessage message);

}  // namespace pell
