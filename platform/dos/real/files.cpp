// File, directory and device services on real DOS: int 21h, the handle functions. DOS itself
// names the files; nothing here interprets a path.
#include "platform/dos/files.h"

#include <optional>

#include "platform/dos/machine.h"
#include "platform/dos/real/canonical_root.h"
#include "platform/dos/real/interrupt21.h"

namespace dos {
namespace {

constexpr size_t kDirectoryBuffer = 64;  // 47h: the longest current directory
constexpr size_t kTrueNameBuffer = 128;  // 60h: the longest canonical path
// 4Eh: directories, hidden and system entries are found besides plain files; the caller filters.
constexpr uint16_t kSearchAttributes = kAttrDirectory | kAttrHidden | kAttrSystem;

// The disk transfer area as 4Eh and 4Fh fill it.
struct [[gnu::packed]] FindArea {
  uint8_t reserved[21];
  uint8_t attributes;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];  // ASCIIZ, "NAME.EXT"
};

struct LastError {
  uint16_t code = 0;
};

LastError& Last() {
  static LastError last;
  return last;
}

bool HasDos3() {
  return GetVersion().major >= 3;
}

DosResult<uint16_t> AxOrError(real::Registers& r) {
  real::Call(r);
  if (r.carry) return real::ErrorOf(r);
  return r.ax;
}

DosResult<void> NothingOrError(real::Registers& r) {
  real::Call(r);
  if (r.carry) return real::ErrorOf(r);
  return {};
}

// 1Ah set disk transfer area: DS:DX the area.
void SetTransferArea(FindArea& area) {
  real::Registers r;
  r.ax = 0x1A00;
  r.dx = real::Offset(&area);
  real::Call(r);
}

FindEntry EntryOf(const FindArea& area) {
  FindEntry entry;
  for (size_t i = 0; i < sizeof area.name && area.name[i] != '\0'; ++i) entry.name += area.name[i];
  entry.attributes = area.attributes;
  entry.size = area.size;
  entry.date = area.date;
  entry.time = area.time;
  return entry;
}

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// "D:\DIR\NAME" for a path on DOS 2: the drive and the current directory put in front of
// what the path leaves out, in upper case, `/` as `\`.
std::string AbsoluteSpelling(std::string_view path) {
  std::string key;
  uint8_t drive = 0;
  if (path.size() >= 2 && path[1] == ':') {
    drive = static_cast<uint8_t>(UpperAscii(path[0]) - 'A' + 1);
    path.remove_prefix(2);
  }
  key += static_cast<char>('A' + (drive ? drive - 1 : GetCurrentDrive()));
  key += ":\\";
  bool rooted = !path.empty() && (path[0] == '\\' || path[0] == '/');
  if (!rooted) {
    DosResult<std::string> current = GetCurrentDirectory(drive);
    if (current && !current.value().empty()) key += current.value() + "\\";
  }
  for (char c : path) key += c == '/' ? '\\' : UpperAscii(c);
  while (key.size() > 3 && key.back() == '\\') key.pop_back();
  return key;
}

}  // namespace

// 3Dh open (DOS 2.0+): AL access mode, DS:DX name; AX the handle.
DosResult<Handle> Open(std::string_view path, OpenAccess access) {
  std::string name = real::Asciiz(path);
  real::Registers r;
  r.ax = static_cast<uint16_t>(0x3D00 | static_cast<uint8_t>(access));
  r.dx = real::Offset(name.data());
  return AxOrError(r);
}

namespace {

// 3Ch and 5Bh take the same registers: AH the function, CX attributes, DS:DX name.
DosResult<Handle> CreateWith(uint16_t function, std::string_view path, uint8_t attributes) {
  std::string name = real::Asciiz(path);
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
  if (!HasDos3()) {
    RecordExtendedError(static_cast<uint16_t>(DosError::InvalidFunction));
    return DosError::InvalidFunction;
  }
  constexpr size_t kNameRoom = 13;
  std::string path = real::Asciiz(directory);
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
  std::string name = real::Asciiz(path);
  real::Registers r;
  r.ax = 0x4100;
  r.dx = real::Offset(name.data());
  return NothingOrError(r);
}

// 4300h get attributes (DOS 2.0+): DS:DX name; CX the attributes.
DosResult<uint8_t> GetAttributes(std::string_view path) {
  std::string name = real::Asciiz(path);
  real::Registers r;
  r.ax = 0x4300;
  r.dx = real::Offset(name.data());
  real::Call(r);
  if (r.carry) return real::ErrorOf(r);
  return static_cast<uint8_t>(r.cx);
}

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
  return NothingOrError(r);
}

// 4Eh find first (DOS 2.0+): CX attributes, DS:DX pattern; 4Fh find next: the search goes on
// from the disk transfer area. Entries come in the order of the directory. Every search is taken
// to its end, also for a name without wildcards: DOSBox keeps what a search has read of the
// directory until the search ends, so that searches left open in a large directory take its
// memory without bound.
DosResult<void> ForEachMatch(std::string_view pattern, FindVisitor visit, void* context) {
  FindArea area{};
  SetTransferArea(area);
  std::string name = real::Asciiz(pattern);
  real::Registers r;
  r.ax = 0x4E00;
  r.cx = kSearchAttributes;
  r.dx = real::Offset(name.data());
  real::Call(r);
  if (r.carry) return real::ErrorOf(r);
  do {
    visit(EntryOf(area), context);
    // What the visit did (a write, another call) leaves the search's state in the area alone;
    // the area is only made current again.
    SetTransferArea(area);
    r = real::Registers{};
    r.ax = 0x4F00;
    real::Call(r);
  } while (!r.carry);
  return {};
}

DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern, EntryDates) {
  std::vector<FindEntry> entries;
  DosResult<void> found = ForEachMatch(
      pattern,
      [](const FindEntry& entry, void* context) {
        static_cast<std::vector<FindEntry>*>(context)->push_back(entry);
      },
      &entries);
  if (!found) return found.error();
  return entries;
}

DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern) {
  return FindMatches(pattern, EntryDates::Wanted);
}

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
  if (!HasDos3()) {
    RecordExtendedError(static_cast<uint16_t>(DosError::InvalidFunction));
    return DosError::InvalidFunction;
  }
  std::string name = real::Asciiz(path);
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
      RecordExtendedError(static_cast<uint16_t>(DosError::PathNotFound));
      return DosError::PathNotFound;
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
    RecordExtendedError(static_cast<uint16_t>(DosError::FileNotFound));
    return DosError::FileNotFound;
  }
  return FileIdentity{key};
}

// 0Dh disk reset (DOS 1.0+): every buffer is written.
void ResetDisk() {
  real::Registers r;
  r.ax = 0x0D00;
  real::Call(r);
}

// 59h extended error (DOS 3.0+): BX 0; AX code, BH class, BL action, CH locus. It changes CL,
// DX, SI, DI, BP, DS and ES, so those are saved around it. Before DOS 3 the code is the last
// error this program saw, without class, action or locus.
ExtendedError GetExtendedError() {
  ExtendedError error;
  if (!HasDos3()) {
    error.code = Last().code;
    return error;
  }
  uint16_t ax, bx, cx;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "pushl %%ebp\n\t"
      "int $0x21\n\t"
      "popl %%ebp\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "=a"(ax), "=b"(bx), "=c"(cx)
      : "a"(uint16_t{0x5900}), "b"(uint16_t{0})
      : "edx", "esi", "edi", "memory", "cc");
  error.code = ax;
  error.error_class = static_cast<uint8_t>(bx >> 8);
  error.action = static_cast<uint8_t>(bx);
  error.locus = static_cast<uint8_t>(cx >> 8);
  return error;
}

void RecordExtendedError(uint16_t code) {
  Last().code = code;
}

}  // namespace dos
