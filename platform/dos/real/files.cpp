// File services on real DOS: int 21h, the handle functions. DOS itself names the files; nothing
// here interprets a path.
#include "platform/dos/files.h"

#include "platform/dos/real/interrupt21.h"

namespace dos {

using real::AxOrError;
using real::HasDos3;
using real::NothingOrError;

// 3Dh open (DOS 2.0+): AL access mode, DS:DX name; AX the handle.
DosResult<Handle> Open(std::string_view path, OpenAccess access) {
  const real::DosText name(path);
  real::Registers r;
  r.ax = static_cast<uint16_t>(0x3D00 | static_cast<uint8_t>(access));
  r.dx = real::Offset(name.data());
  return AxOrError(r);
}

namespace {

// 3Ch and 5Bh take the same registers: AH the function, CX attributes, DS:DX name.
DosResult<Handle> CreateWith(uint16_t function, std::string_view path, uint8_t attributes) {
  const real::DosText name(path);
  real::Registers r;
  r.ax = function;
  r.cx = attributes;
  r.dx = real::Offset(name.data());
  return AxOrError(r);
}

}  // namespace

// 3Ch create or truncate (DOS 2.0+): CX attributes, DS:DX name; AX the handle.
DosResult<Handle> Create(std::string_view path, uint8_t attributes) {
  return CreateWith(0x3C00, path, attributes);
}

// 5Bh create new file (DOS 3.0+): CX attributes, DS:DX name; AX the handle, or CF set and
// AX = 50h when the name is taken.
DosResult<Handle> CreateNew(std::string_view path, uint8_t attributes) {
  return CreateWith(0x5B00, path, attributes);
}

// 5Ah create unique file (DOS 3.0+): CX attributes, DS:DX the directory ending in a backslash
// with 13 bytes of room after it, into which DOS writes the name it made; AX the handle.
DosResult<UniqueFile> CreateUnique(std::string_view directory, uint8_t attributes) {
  if (!HasDos3()) return real::Refused(DosError::InvalidFunction);
  constexpr size_t kNameRoom = 13;
  std::string path(directory);
  path.append(kNameRoom, '\0');
  real::Registers r;
  r.ax = 0x5A00;
  r.cx = attributes;
  r.dx = real::Offset(path.data());
  real::Call(r);
  if (r.carry) return real::ErrorOf(r);
  path.resize(path.find('\0'));
  return UniqueFile{r.ax, std::move(path)};
}

namespace {

// 3Fh and 40h take the same registers: AH the function, BX handle, CX count, DS:DX the bytes.
DosResult<uint16_t> TransferWith(uint16_t function, Handle handle, const void* buffer,
                                 uint16_t count) {
  real::Registers r;
  r.ax = function;
  r.bx = handle;
  r.cx = count;
  r.dx = real::Offset(buffer);
  return AxOrError(r);
}

}  // namespace

// 3Fh read (DOS 2.0+): BX handle, CX count, DS:DX buffer; AX the bytes read.
DosResult<uint16_t> Read(Handle handle, void* buffer, uint16_t count) {
  return TransferWith(0x3F00, handle, buffer, count);
}

// 40h write (DOS 2.0+): BX handle, CX count, DS:DX bytes; AX the bytes written. A count of 0
// would truncate the file at its position, so it is not passed on.
DosResult<uint16_t> Write(Handle handle, const void* buffer, uint16_t count) {
  if (count == 0) return uint16_t{0};
  return TransferWith(0x4000, handle, buffer, count);
}

// 3Eh close (DOS 2.0+): BX handle.
DosResult<void> Close(Handle handle) {
  real::Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  return NothingOrError(r);
}

// 42h move file pointer (DOS 2.0+): AL origin, BX handle, CX:DX offset; DX:AX the position.
DosResult<uint32_t> Seek(Handle handle, int32_t offset, SeekOrigin origin) {
  real::Registers r;
  r.ax = static_cast<uint16_t>(0x4200 | static_cast<uint8_t>(origin));
  r.bx = handle;
  r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
  r.dx = static_cast<uint16_t>(offset);
  real::Call(r);
  if (r.carry) return real::ErrorOf(r);
  return uint32_t{r.dx} << 16 | r.ax;
}

// 41h delete (DOS 2.0+): DS:DX name, no wildcards.
DosResult<void> Delete(std::string_view path) {
  const real::DosText name(path);
  real::Registers r;
  r.ax = 0x4100;
  r.dx = real::Offset(name.data());
  return NothingOrError(r);
}

// 4300h get attributes (DOS 2.0+): DS:DX name; CX the attributes.
DosResult<uint8_t> GetAttributes(std::string_view path) {
  const real::DosText name(path);
  real::Registers r;
  r.ax = 0x4300;
  r.dx = real::Offset(name.data());
  real::Call(r);
  if (r.carry) return real::ErrorOf(r);
  return static_cast<uint8_t>(r.cx);
}

// 0Dh disk reset (DOS 1.0+): every buffer is written.
void ResetDisk() {
  real::Registers r;
  r.ax = 0x0D00;
  real::Call(r);
}

}  // namespace dos
