// The device information of a handle (IOCTL 4400h, 4401h): whether it is a file or a character
// device, and which.
#pragma once

#include <cstdint>

#include "platform/dos/dos_types.h"

namespace dos {

// Device information bits (IOCTL 4400h).
inline constexpr uint16_t kInfoConsoleInput = 0x0001;   // character device: standard input
inline constexpr uint16_t kInfoConsoleOutput = 0x0002;  // character device: standard output
inline constexpr uint16_t kInfoNulDevice = 0x0004;
inline constexpr uint16_t kInfoClockDevice = 0x0008;
inline constexpr uint16_t kInfoRawMode = 0x0020;        // character device: binary mode
inline constexpr uint16_t kInfoIsDevice = 0x0080;       // set for a character device
inline constexpr uint16_t kInfoDriveMask = 0x003F;      // file: drive number, 0 = A:
inline constexpr uint16_t kInfoNotWritten = 0x0040;     // file: not written since opened

// 4400h, 4401h: the device information word of a handle; only raw mode can be set.
DosResult<uint16_t> GetDeviceInfo(Handle handle);
DosResult<void> SetDeviceInfo(Handle handle, uint16_t info);

}  // namespace dos
