// Device information on real DOS: IOCTL 4400h and 4401h.
#include "platform/dos/devices.h"

#include "platform/dos/real/interrupt21.h"

namespace dos {

// 4400h get device information (DOS 2.0+): BX handle; DX the information word.
DosResult<uint16_t> GetDeviceInfo(Handle handle) {
  real::Registers r;
  r.ax = 0x4400;
  r.bx = handle;
  real::Call(r);
  if (r.carry) return real::ErrorOf(r);
  return r.dx;
}

// 4401h set device information (DOS 2.0+): BX handle, DX the information (DH must be 0).
DosResult<void> SetDeviceInfo(Handle handle, uint16_t info) {
  real::Registers r;
  r.ax = 0x4401;
  r.bx = handle;
  r.dx = info & 0x00FF;
  return real::NothingOrError(r);
}

}  // namespace dos
