#include "platform/dos/extended_error.h"

#include "platform/dos/dos_types.h"

namespace dos {
namespace {

// DOS keeps the last error of a failing call for 59h; so does this layer.
ExtendedError g_last_error;

// Class, suggested action and locus as DOS 3 gives them for the common codes.
ExtendedError Describe(uint16_t code) {
  ExtendedError e;
  e.code = code;
  switch (static_cast<DosError>(code)) {
    case DosError::FileNotFound:
    case DosError::PathNotFound:
      e.error_class = 8; e.action = 3; e.locus = 2; break;  // not found, user action, block device
    case DosError::AccessDenied:
    case DosError::CannotMake:
      e.error_class = 3; e.action = 3; e.locus = 2; break;  // authorization
    case DosError::SharingViolation:
    case DosError::LockViolation:
      e.error_class = 10; e.action = 2; e.locus = 2; break;  // locked, retry later
    case DosError::TooManyOpenFiles:
    case DosError::NotEnoughMemory:
      e.error_class = 1; e.action = 4; e.locus = 1; break;  // out of resource
    default:
      e.error_class = 13; e.action = 4; e.locus = 1; break;  // unknown
  }
  return e;
}

}  // namespace

void RecordExtendedError(uint16_t code) { g_last_error = Describe(code); }

ExtendedError GetExtendedError() { return g_last_error; }

}  // namespace dos
