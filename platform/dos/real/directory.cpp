// The current drive and directory, canonical names and identities on real DOS: 19h, 47h and
// 60h; DOS has no identity service of its own.
#include "platform/dos/directory.h"

#include <optional>

#include "platform/dos/ascii.h"
#include "platform/dos/files.h"
#include "platform/dos/real/canonical_root.h"
#include "platform/dos/real/interrupt21.h"

namespace dos {
namespace {

constexpr size_t kDirectoryBuffer = 64;  // 47h: the longest current directory
constexpr size_t kTrueNameBuffer = 128;  // 60h: the longest canonical path

// "D:\DIR\NAME" for a path on DOS 2: the drive and the current directory put in front of
// what the path leaves out, in upper case, `/` as `\`.
std::string AbsoluteSpelling(std::string_view path) {
  std::string key;
  uint8_t drive = 0;
  if (path.size() >= 2 && path[1] == ':') {
    drive = static_cast<uint8_t>(ToUpperAscii(path[0]) - 'A' + 1);
    path.remove_prefix(2);
  }
  key += static_cast<char>('A' + (drive ? drive - 1 : GetCurrentDrive()));
  key += ":\\";
  bool rooted = !path.empty() && IsPathSeparator(path[0]);
  if (!rooted) {
    DosResult<std::string> current = GetCurrentDirectory(drive);
    if (current && !current.value().empty()) key += current.value() + "\\";
  }
  for (char c : path) key += c == '/' ? '\\' : ToUpperAscii(c);
  while (key.size() > 3 && key.back() == '\\') key.pop_back();
  return key;
}

}  // namespace

// 19h current drive (DOS 1.0+): AL the drive, 0 = A:.
uint8_t GetCurrentDrive() {
  real::Registers r;
  r.ax = 0x1900;
  real::Call(r);
  return static_cast<uint8_t>(r.ax);
}

// 47h current directory (DOS 2.0+): DL drive (0 = current), DS:SI a 64-byte buffer for the
// path without drive and leading backslash.
DosResult<std::string> GetCurrentDirectory(uint8_t drive) {
  char buffer[kDirectoryBuffer] = {};
  real::Registers r;
  r.ax = 0x4700;
  r.dx = drive;
  r.si = real::Offset(buffer);
  real::Call(r);
  if (r.carry) return real::ErrorOf(r);
  buffer[kDirectoryBuffer - 1] = '\0';
  return std::string(buffer);
}

// 60h canonical name (DOS 3.0+): DS:SI name, ES:DI a 128-byte buffer. Before DOS 3 there is
// no such function (DOS 2 would answer without the carry flag and fill nothing).
DosResult<std::string> TrueName(std::string_view path) {
  if (!real::HasDos3()) return real::Refused(DosError::InvalidFunction);
  const real::DosText name(path);
  char buffer[kTrueNameBuffer] = {};
  real::Registers r;
  r.ax = 0x6000;
  r.si = real::Offset(name.data());
  r.di = real::Offset(buffer);
  real::Call(r);
  if (r.carry) return real::ErrorOf(r);
  buffer[kTrueNameBuffer - 1] = '\0';
  return std::string(buffer);
}

// DOS has no identity service: the canonical name is one text for every spelling of a
// directory (60h follows SUBST and JOIN). Before DOS 3 the spelling is made absolute through
// the current drive and directory, which sees no such aliases.
namespace {

// The canonical name (60h), or before DOS 3 the spelling made absolute; nothing when DOS cannot
// say (the path names nothing).
std::optional<std::string> CanonicalKey(std::string_view path) {
  DosResult<std::string> canonical = TrueName(path);
  if (canonical) return canonical.value();
  if (canonical.error() == DosError::InvalidFunction) return AbsoluteSpelling(path);
  return std::nullopt;
}

}  // namespace

DosResult<FileIdentity> DirectoryIdentity(std::string_view path) {
  std::optional<std::string> canonical = CanonicalKey(path);
  if (!canonical) return DosError::PathNotFound;
  const std::string& key = *canonical;
  // A root (a drive's or a network share's) is a directory without an entry of its own that
  // 4300h could read.
  if (!real::IsCanonicalRoot(key)) {
    DosResult<uint8_t> attributes = GetAttributes(key);
    if (!attributes || (attributes.value() & kAttrDirectory) == 0) {
      return real::Refused(DosError::PathNotFound);
    }
  }
  return FileIdentity{key};
}

// A file's identity, like a directory's: its canonical name (60h), or before DOS 3 its
// spelling made absolute.
DosResult<FileIdentity> EntryIdentity(std::string_view path) {
  std::optional<std::string> canonical = CanonicalKey(path);
  if (!canonical) return DosError::FileNotFound;
  const std::string& key = *canonical;
  DosResult<uint8_t> attributes = GetAttributes(key);
  if (!attributes || (attributes.value() & kAttrDirectory) != 0) {
    return real::Refused(DosError::FileNotFound);
  }
  return FileIdentity{key};
}

}  // namespace dos
