// The answers of DOS: what the carry flag and AX would say after an int 21h call.
#pragma once

#include <cstdint>
#include <utility>

namespace dos {

// DOS error codes, with DOS's own numbers (int 21h, AX after carry; also what 59h reports).
enum class DosError : uint16_t {
  None = 0,
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  ArenaTrashed = 7,  // memory control blocks destroyed
  NotEnoughMemory = 8,
  InvalidBlock = 9,
  BadEnvironment = 10,
  BadFormat = 11,
  InvalidAccess = 12,
  InvalidData = 13,
  InvalidDrive = 15,
  RemoveCurrentDirectory = 16,
  NotSameDevice = 17,
  NoMoreFiles = 18,
  WriteProtect = 19,
  UnknownUnit = 20,
  NotReady = 21,
  UnknownCommand = 22,
  CrcError = 23,
  BadRequestLength = 24,
  SeekError = 25,
  UnknownMedium = 26,
  SectorNotFound = 27,
  OutOfPaper = 28,
  WriteFault = 29,
  ReadFault = 30,
  GeneralFailure = 31,
  SharingViolation = 0x20,
  LockViolation = 0x21,
  FileExists = 0x50,
  CannotMake = 0x52,
  FailOnInt24 = 0x53,
};

// A service's answer: its value, or the DOS error that the carry flag would report.
template <typename T>
class [[nodiscard]] DosResult {
 public:
  DosResult(T value) : value_(std::move(value)) {}
  DosResult(DosError error) : error_(error) {}

  bool ok() const { return error_ == DosError::None; }
  explicit operator bool() const { return ok(); }
  DosError error() const { return error_; }
  const T& value() const& { return value_; }
  T& value() & { return value_; }
  T&& value() && { return std::move(value_); }
  const T& operator*() const& { return value_; }
  const T* operator->() const { return &value_; }

 private:
  T value_{};
  DosError error_ = DosError::None;
};

template <>
class [[nodiscard]] DosResult<void> {
 public:
  DosResult() = default;
  DosResult(DosError error) : error_(error) {}

  bool ok() const { return error_ == DosError::None; }
  explicit operator bool() const { return ok(); }
  DosError error() const { return error_; }

 private:
  DosError error_ = DosError::None;
};

using Handle = uint16_t;
inline constexpr Handle kStandardInput = 0;
inline constexpr Handle kStandardOutput = 1;
inline constexpr Handle kStandardError = 2;

struct DosVersion {
  uint8_t major = 5;
  uint8_t minor = 0;
};

}  // namespace dos
