// The look before a delete on real DOS: the name's attributes and the file's size, without a
// search. Nothing is handed to the interpreter.
#include "platform/dos/delete_handover.h"

#include "platform/dos/devices.h"
#include "platform/dos/directory.h"
#include "platform/dos/files.h"

namespace dos {

namespace {

// The size of the file a name without wildcards names: the end of the file opened for reading
// (3Dh, 4202h, 3Eh). A device's name opens the device: AccessDenied.
DosResult<uint32_t> SizeOfFile(std::string_view path) {
  DosResult<Handle> opened = Open(path, OpenAccess::Read);
  if (!opened) return opened.error();
  DosResult<uint16_t> info = GetDeviceInfo(opened.value());
  DosResult<uint32_t> end = DosError::AccessDenied;
  if (info && (info.value() & kInfoIsDevice) == 0) end = Seek(opened.value(), 0, SeekOrigin::End);
  static_cast<void>(Close(opened.value()));
  return end;
}

}  // namespace

// DOS has no links, and no second process that could make a file and its copy one file or move
// a directory between two calls of the program: the path as written is the identity, and the
// directory is the listed one. A name without wildcards is looked at without a search, which
// under DOSBox reads the whole directory for every look: its attributes (4300h) tell a missing
// name, a missing directory on the way and a directory, and the file opened tells its size.
DosResult<FileLook> LookAtFile(std::string_view path) {
  DosResult<uint8_t> attributes = GetAttributes(path);
  if (!attributes) return attributes.error();
  if ((attributes.value() & kAttrDirectory) != 0) return DosError::FileNotFound;
  DosResult<uint32_t> size = SizeOfFile(path);
  if (!size) return size.error();
  return FileLook{FileIdentity{std::string(path)}, size.value(), attributes.value(), true};
}

DosResult<FileLook> LookAtListedFile(std::string_view path, const FileIdentity&) {
  return LookAtFile(path);
}

// The attributes alone, as LookAtFile takes them: no entry, a directory (which the look does not
// count as a file), or the file; its size does not matter here.
bool ListedFileIsGone(std::string_view path, const FileIdentity&) {
  DosResult<uint8_t> attributes = GetAttributes(path);
  if (attributes) return (attributes.value() & kAttrDirectory) != 0;
  return attributes.error() == DosError::FileNotFound;
}

// DOS runs the interpreter as the only other program: nothing can come between the look and
// the delete.
DosResult<void> PinNextDelete(std::string_view) {
  return {};
}

}  // namespace dos
