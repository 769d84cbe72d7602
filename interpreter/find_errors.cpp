#include "interpreter/find_errors.h"

#include "interpreter/messages.h"

namespace interp {

std::string_view SearchErrorMessage(dos::DosError error) {
  switch (error) {
    case dos::DosError::PathNotFound:
      return kPathNotFound;
    case dos::DosError::InvalidDrive:
      return kInvalidDrive;
    case dos::DosError::AccessDenied:
      return kAccessDenied;
    default:
      return kFileNotFound;  // NoMoreFiles, FileNotFound, and whatever else DOS reports
  }
}

}  // namespace interp
