// Current drive and directory, canonical names, and flushing the disk.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/dos/host/file_host.h"
#include "platform/dos/host/names.h"

namespace dos {
namespace {

constexpr uint8_t kDriveCNumber = 2;  // 19h numbering: 0 = A:
constexpr uint8_t kDefaultDrive = 0;  // 47h numbering: 0 = current, 1 = A:
constexpr uint8_t kDriveCOneBased = 3;

// DOS's canonical name of a device: the drive, a slash and the device's own name.
std::string DeviceTrueName(host::DeviceKind device, std::string_view path) {
  if (device == host::DeviceKind::Nul) return "C:/NUL";
  if (device == host::DeviceKind::Con) return "C:/CON";
  size_t start = path.find_last_of("\\/:");
  std::string_view last = path.substr(start == std::string_view::npos ? 0 : start + 1);
  std::string name = host::UpperAscii(last.substr(0, last.find('.')));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return "C:/" + name;
}

}  // namespace

uint8_t GetCurrentDrive() {
  return kDriveCNumber;
}

DosResult<std::string> host::GetCurrentDirectory(uint8_t drive) {
  if (drive != kDefaultDrive && drive != kDriveCOneBased) return host::Fail(DosError::InvalidDrive);
  char buffer[PATH_MAX];
  struct stat current;
  if (getcwd(buffer, sizeof buffer) == nullptr || stat(buffer, &current) != 0) {
    return host::Fail(DosError::PathNotFound);
  }
  std::string dos = host::DosFormOfHostPath(buffer);
  // A directory whose DOS form names another one (`src.` beside `src`, `dest` beside `DEST`)
  // has no DOS form: whatever were made through it would land in the other directory.
  if (!host::MapsBack("\\" + dos, current)) return host::Fail(DosError::PathNotFound);
  return dos;
}

DosResult<std::string> host::TrueName(std::string_view path) {
  DosResult<host::ResolvedPath> resolved = host::Resolve(path);
  if (!resolved) return host::Fail(resolved.error());
  if (resolved->device != host::DeviceKind::None) return DeviceTrueName(resolved->device, path);
  if (!resolved->exists) return host::Fail(DosError::FileNotFound);
  char* real = realpath(resolved->host_path.c_str(), nullptr);
  if (real == nullptr) return host::Fail(DosError::PathNotFound);
  std::string dos = "C:\\" + host::DosFormOfHostPath(real);
  free(real);
  struct stat named;
  if (stat(resolved->host_path.c_str(), &named) != 0 || !host::MapsBack(dos, named)) {
    return host::Fail(DosError::PathNotFound);
  }
  return dos;
}

DosResult<FileIdentity> host::DirectoryIdentity(std::string_view path) {
  DosResult<host::ResolvedPath> resolved = host::Resolve(path);
  if (!resolved) return host::Fail(resolved.error());
  if (!resolved->exists || !resolved->is_directory) return host::Fail(DosError::PathNotFound);
  return host::IdentityOf(resolved->status);
}

DosResult<FileIdentity> EntryIdentity(std::string_view path) {
  DosResult<host::ResolvedPath> resolved = host::Resolve(path);
  if (!resolved) return host::Fail(resolved.error());
  if (!resolved->exists || resolved->is_directory || resolved->device != host::DeviceKind::None) {
    return host::Fail(DosError::FileNotFound);
  }
  return host::IdentityOf(resolved->status);
}

}  // namespace dos
