// The shared rules that turn DOS's answers into error numbers: the device and disk table of the
// critical-error handler, refused reads, writes and closes, and the answers of memory requests.
#include "failure/rules.h"

#include "failure/end_state.h"
#include "failure/ends.h"
#include "failure/error_numbers.h"
#include "platform/dos/extended_error.h"
#include "platform/dos/files.h"

namespace pell {
namespace {

constexpr uint16_t kSharingViolation = static_cast<uint16_t>(dos::DosError::SharingViolation);
constexpr uint16_t kLockViolation = static_cast<uint16_t>(dos::DosError::LockViolation);

// Critical-error codes, the low byte of DI in int 24h.
constexpr uint8_t kWriteProtected = 0x00;
constexpr uint8_t kUnknownUnit = 0x01;
constexpr uint8_t kNotReady = 0x02;
constexpr uint8_t kUnknownMedium = 0x07;
constexpr uint8_t kOutOfPaper = 0x09;
constexpr uint8_t kWriteFault = 0x0A;
// A device whose attribute word has this bit counts as a disk even when DOS says otherwise.
constexpr uint16_t kDiskAttributeBit = 0x0080;

constexpr uint16_t kCannotMakeEntry = static_cast<uint16_t>(dos::DosError::CannotMake);

bool IsSharingOrLock(dos::DosVersion version, uint16_t extended) {
  return IsDos3OrLater(version) && (extended == kSharingViolation || extended == kLockViolation);
}

bool IsDiskError(const dos::CriticalError& error) {
  return (error.type & dos::kCriticalNotDisk) == 0 ||
         (error.device_attributes & kDiskAttributeBit) != 0;
}

bool& CriticalHandlerRunning() {
  return ending::State().critical_handler_running;
}

}  // namespace

ErrorNumber CriticalErrorNumber(const dos::CriticalError& error, dos::DosVersion version,
                                uint16_t extended) {
  if (IsSharingOrLock(version, extended)) return ErrorNumber::PermissionDenied;
  switch (error.code) {
    case kWriteProtected:
      return ErrorNumber::PermissionDenied;
    case kUnknownUnit:
      return ErrorNumber::DeviceUnavailable;
    case kOutOfPaper:
      return ErrorNumber::OutOfPaper;
    case kWriteFault:
      return ErrorNumber::DeviceFault;
    case kNotReady:
      return IsDiskError(error) ? ErrorNumber::DiskNotReady : ErrorNumber::DeviceTimeout;
    case kUnknownMedium:
      if (IsDiskError(error)) return ErrorNumber::DiskMediaError;
      break;
    default:
      break;
  }
  return ErrorNumber::DeviceIoError;
}

ErrorNumber AccessDeniedNumber(bool sharing_or_lock_violation) {
  return sharing_or_lock_violation ? ErrorNumber::PermissionDenied
                                   : ErrorNumber::PathFileAccessError;
}

bool IsDos3OrLater(dos::DosVersion version) {
  return version.major >= kDos3Major;
}

uint16_t ExtendedErrorCode(dos::DosVersion version) {
  return IsDos3OrLater(version) ? dos::GetExtendedError().code : 0;
}

ErrorNumber RefusedTransferNumber(FileKind kind, dos::DosVersion version, uint16_t extended) {
  if (kind == FileKind::Device) return ErrorNumber::DeviceIoError;
  return AccessDeniedNumber(IsSharingOrLock(version, extended));
}

void RaiseRefusedTransfer(FileKind kind) {
  dos::DosVersion version = dos::GetVersion();
  RaiseError(RefusedTransferNumber(kind, version, ExtendedErrorCode(version)));
}

ErrorNumber ListingOpenErrorNumber(dos::DosError error, bool sharing_or_lock_violation) {
  if (error == dos::DosError::PathNotFound) return ErrorNumber::PathNotFound;
  if (error == dos::DosError::AccessDenied) return AccessDeniedNumber(sharing_or_lock_violation);
  return ErrorNumber::FileNotFound;
}

ErrorNumber FirstOpenErrorNumber(dos::DosError error, bool sharing_or_lock_violation) {
  if (error == dos::DosError::PathNotFound) return ErrorNumber::PathNotFound;
  if (error == dos::DosError::AccessDenied) return AccessDeniedNumber(sharing_or_lock_violation);
  return ErrorNumber::TooManyFiles;
}

ErrorNumber CreateErrorNumber(dos::DosError error, dos::DosVersion version, uint16_t extended) {
  if (error == dos::DosError::AccessDenied) {
    // The directory is full: no entry can be made for the new file.
    bool no_entry = !IsDos3OrLater(version) || extended == kCannotMakeEntry;
    return no_entry ? ErrorNumber::TooManyFiles : ErrorNumber::PathFileAccessError;
  }
  if (error == dos::DosError::FileNotFound) return ErrorNumber::FileNotFound;
  return ErrorNumber::TooManyFiles;
}

ErrorNumber SecondOpenErrorNumber(dos::DosError error, bool sharing_or_lock_violation) {
  if (error == dos::DosError::AccessDenied) return AccessDeniedNumber(sharing_or_lock_violation);
  if (error == dos::DosError::FileNotFound) return ErrorNumber::FileNotFound;
  return ErrorNumber::TooManyFiles;
}

bool IsSharingOrLockViolation() {
  dos::DosVersion version = dos::GetVersion();
  return IsSharingOrLock(version, ExtendedErrorCode(version));
}

bool CheckMemoryAnswer(const dos::MemoryAnswer& answer) {
  switch (answer.error) {
    case dos::DosError::None:
      return false;
    case dos::DosError::NotEnoughMemory:
      return true;
    case dos::DosError::ArenaTrashed:
      RaiseFatal(FatalMessage::MemoryArenaError);
    default:
      RaiseFatal(FatalMessage::FarHeapCorrupt);
  }
}

namespace ending {

// Vector 24h. DOS's own abort, retry or ignore question is never asked: the failure becomes an
// error number at once, and the failed call is not resumed.
dos::CriticalAction OnCriticalError(const dos::CriticalError& error) {
  // Only the disk reset below, or a close while an end is under way, can bring a second one;
  // the first failure is the one reported.
  if (CriticalHandlerRunning() || EndInProgress()) return dos::CriticalAction::Ignore;
  // The handler never returns to DOS: it ends the run, and the mark goes with the process.
  CriticalHandlerRunning() = true;
  dos::DosVersion version = dos::GetVersion();
  uint16_t extended = ExtendedErrorCode(version);
  ErrorNumber number = CriticalErrorNumber(error, version, extended);
  if (error.code == kWriteProtected && !IsSharingOrLock(version, extended)) dos::ResetDisk();
  RaiseError(number);
}

}  // namespace ending
}  // namespace pell
