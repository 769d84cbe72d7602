// Device information (IOCTL 4400h, 4401h): what kind of thing stands behind a handle.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/host/file_host.h"

namespace dos {
namespace {

using host::DeviceKind;
using host::Fail;
using host::OpenFile;

constexpr uint16_t kDriveC = 2;
constexpr uint16_t kConsoleInfo = kInfoIsDevice | kInfoConsoleInput | kInfoConsoleOutput;

bool IsNullDevice(const struct stat& status) {
  struct stat null_status;
  return stat("/dev/null", &null_status) == 0 && S_ISCHR(null_status.st_mode) &&
         status.st_rdev == null_status.st_rdev;
}

// What a standard handle the process was given is on the host.
DosResult<uint16_t> HostStandardInfo(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return Fail(DosError::InvalidHandle);
  if (isatty(fd)) return kConsoleInfo;
  if (S_ISCHR(status.st_mode) && IsNullDevice(status)) {
    return static_cast<uint16_t>(kInfoIsDevice | kInfoNulDevice);
  }
  if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) return kDriveC;
  return kInfoIsDevice;  // a pipe, a socket or another character device
}

uint16_t DeviceBits(DeviceKind device, bool clock) {
  if (clock) return kInfoIsDevice | kInfoClockDevice;
  switch (device) {
    case DeviceKind::Con:
      return kConsoleInfo;
    case DeviceKind::Nul:
      return kInfoIsDevice | kInfoNulDevice;
    default:
      return kInfoIsDevice;
  }
}

DosResult<uint16_t> InfoOf(const OpenFile& file) {
  uint16_t info;
  if (file.standard) {
    DosResult<uint16_t> host_info = HostStandardInfo(file.read_fd);
    if (!host_info) return host_info;
    info = *host_info;
  } else if (file.device != DeviceKind::None) {
    info = DeviceBits(file.device, file.clock);
  } else {
    return static_cast<uint16_t>(kDriveC | (file.written ? 0 : kInfoNotWritten));
  }
  if ((info & kInfoIsDevice) && file.raw) info |= kInfoRawMode;
  return info;
}

}  // namespace

DosResult<uint16_t> host::GetDeviceInfo(Handle handle) {
  const OpenFile* file = host::FindOpenFile(handle);
  if (file == nullptr) return Fail(DosError::InvalidHandle);
  return InfoOf(*file);
}

DosResult<void> host::SetDeviceInfo(Handle handle, uint16_t info) {
  OpenFile* file = host::FindOpenFile(handle);
  if (file == nullptr) return Fail(DosError::InvalidHandle);
  DosResult<uint16_t> current = InfoOf(*file);
  if (!current) return current.error();
  return host::SetRawModeOf(*file, *current, info);
}

DosResult<void> host::SetRawModeOf(OpenFile& file, uint16_t current, uint16_t info) {
  if ((current & kInfoIsDevice) == 0) return Fail(DosError::InvalidFunction);
  if ((info >> 8) != 0) return Fail(DosError::InvalidData);
  // Only raw mode can be set; the host terminal is left as it is.
  file.raw = (info & kInfoRawMode) != 0;
  return {};
}

}  // namespace dos
