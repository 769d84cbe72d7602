#include <cerrno>

#include "platform/dos/extended_error.h"
#include "platform/dos/host/file_host.h"
#include "platform/dos/machine.h"

namespace dos::host {
namespace {

// Critical-error codes (low byte of DI in int 24h).
constexpr uint8_t kCriticalWriteProtect = 0x00;
constexpr uint8_t kCriticalNotReady = 0x02;
constexpr uint8_t kCriticalUnknownMedium = 0x07;
constexpr uint8_t kCriticalGeneralFailure = 0x0C;
constexpr uint8_t kCriticalDuringWrite = 0x01;
constexpr uint16_t kDiskDeviceAttributes = 0x0000;
constexpr uint16_t kCharacterDeviceAttributes = 0x8000;

// The host conditions that DOS reports through int 24h rather than as an error code.
std::optional<uint8_t> CriticalCodeForErrno(int error_number) {
  switch (error_number) {
    case EROFS:
      return kCriticalWriteProtect;
    case ENOMEDIUM:
      return kCriticalNotReady;
    case EMEDIUMTYPE:
      return kCriticalUnknownMedium;
    case EIO:
      return kCriticalGeneralFailure;
    default:
      return std::nullopt;
  }
}

bool IsSharingViolation(int error_number) {
  return error_number == EBUSY || error_number == ETXTBSY;
}

}  // namespace

DosError ErrorForErrno(int error_number, bool path_missing_on_the_way) {
  switch (error_number) {
    case ENOENT:
      return path_missing_on_the_way ? DosError::PathNotFound : DosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
      return DosError::AccessDenied;
    case EEXIST:  // only an exclusive create meets it
      return DosError::FileExists;
    case EMFILE:
    case ENFILE:
      return DosError::TooManyOpenFiles;
    case EBADF:
      return DosError::InvalidHandle;
    // What only starting a program meets: no memory for it, an environment too large for it,
    // a file that is no program.
    case ENOMEM:
      return DosError::NotEnoughMemory;
    case E2BIG:
      return DosError::BadEnvironment;
    case ENOEXEC:
      return DosError::BadFormat;
    default:
      return DosError::GeneralFailure;
  }
}

DosError Fail(DosError error) {
  RecordExtendedError(static_cast<uint16_t>(error));
  return error;
}

DosError FailFromHost(const HostFailure& failure) {
  if (std::optional<uint8_t> code = CriticalCodeForErrno(failure.error_number)) {
    CriticalError critical;
    critical.type = failure.during_write ? kCriticalDuringWrite : 0;
    critical.code = *code;
    critical.device_attributes =
        failure.on_device ? kCharacterDeviceAttributes : kDiskDeviceAttributes;
    // DOS notes the failure before it enters the handler, so that 59h there reports it: the
    // critical-error codes 00h..0Ch stand for the errors 19 (write-protect) to 31.
    RecordExtendedError(static_cast<uint16_t>(DosError::WriteProtect) + *code);
    if (RaiseCriticalError(critical) == CriticalAction::Ignore) return DosError::None;
    return Fail(DosError::FailOnInt24);
  }
  DosError error = ErrorForErrno(failure.error_number, failure.path_missing_on_the_way);
  RecordExtendedError(IsSharingViolation(failure.error_number)
                          ? static_cast<uint16_t>(DosError::SharingViolation)
                          : static_cast<uint16_t>(error));
  return error;
}

}  // namespace dos::host
