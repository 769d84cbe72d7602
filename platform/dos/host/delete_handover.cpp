// The look before a delete, and the hand-over of the looked-at file to the interpreter's delete.
#include "platform/dos/host/delete_handover.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos/delete_handover.h"
#include "platform/dos/host/file_host.h"
#include "platform/dos/host/fresh_status.h"
#include "platform/dos/host/names.h"

// The C library of the interpreter's build need not name what the kernel has long had.
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace dos {
namespace host {
namespace {

constexpr std::string_view kRecordMark = "PELL-DELETE 1\n";
constexpr size_t kLargestRecord = 4096;

bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What an entry (as statted without following links) stands for: itself, or for a symbolic
// link what it points to, asked afresh. Nothing for a dangling link.
std::optional<struct stat> TargetOf(int at, const char* name, const struct stat& entry) {
  if (!S_ISLNK(entry.st_mode)) return entry;
  struct stat target;
  if (!FreshStatusAt(at, name, Links::Followed, target)) return std::nullopt;
  return target;
}

// A path's directory part as written, separators and drive included, and its last component.
struct SplitPath {
  std::string_view directory;
  std::string_view last;
};
SplitPath Split(std::string_view path) {
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos)
    cut = path.size() >= 2 && path[1] == ':' ? 1 : std::string_view::npos;
  size_t start = cut == std::string_view::npos ? 0 : cut + 1;
  return {path.substr(0, start), path.substr(start)};
}

// The file a hand-over is about: what the program saw, and the names it goes by.
struct Handed {
  pid_t program = 0;
  struct stat directory {};
  struct stat file {};
  std::string directory_text;  // the DOS path's directory part, exactly as the command writes it
  std::string dos_name;        // its last component in normal form, upper case
  std::string host_name;       // the entry's own name in the held directory
};

// Whether a DOS path names the handed-over file: the same directory text, and a last component
// that is the same DOS name ("README." and "README" are one).
bool Names(const Handed& handed, std::string_view path) {
  SplitPath split = Split(path);
  return split.directory == handed.directory_text && !HasWildcards(split.last) &&
         UpperAscii(NormalForm(split.last)) == handed.dos_name;
}

// --- The record: fields of "length:bytes" after the mark, numbers in decimal. ---

void AppendField(std::string& record, std::string_view field) {
  record += std::to_string(field.size());
  record += ':';
  record += field;
}

std::string RecordOf(const Handed& handed) {
  std::string record(kRecordMark);
  for (unsigned long long number : {static_cast<unsigned long long>(handed.program),
                                    static_cast<unsigned long long>(handed.directory.st_dev),
                                    static_cast<unsigned long long>(handed.directory.st_ino),
                                    static_cast<unsigned long long>(handed.file.st_dev),
                                    static_cast<unsigned long long>(handed.file.st_ino)}) {
    AppendField(record, std::to_string(number));
  }
  AppendField(record, handed.directory_text);
  AppendField(record, handed.dos_name);
  AppendField(record, handed.host_name);
  return record;
}

std::optional<std::string_view> NextField(std::string_view& rest) {
  size_t colon = rest.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 5) return std::nullopt;
  size_t length = 0;
  for (char digit : rest.substr(0, colon)) {
    if (digit < '0' || digit > '9') return std::nullopt;
    length = length * 10 + static_cast<size_t>(digit - '0');
  }
  if (length > rest.size() - colon - 1) return std::nullopt;
  std::string_view field = rest.substr(colon + 1, length);
  rest.remove_prefix(colon + 1 + length);
  return field;
}

std::optional<unsigned long long> NumberOf(std::optional<std::string_view> field) {
  if (!field || field->empty() || field->size() > 20) return std::nullopt;
  unsigned long long number = 0;
  for (char digit : *field) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned long long>(digit - '0');
  }
  return number;
}

std::optional<Handed> ParseRecord(std::string_view record) {
  if (!record.starts_with(kRecordMark)) return std::nullopt;
  record.remove_prefix(kRecordMark.size());
  std::optional<unsigned long long> numbers[5];
  for (auto& number : numbers) number = NumberOf(NextField(record));
  std::optional<std::string_view> directory_text = NextField(record);
  std::optional<std::string_view> dos_name = NextField(record);
  std::optional<std::string_view> host_name = NextField(record);
  for (const auto& number : numbers) {
    if (!number) return std::nullopt;
  }
  if (!directory_text || !dos_name || !host_name || host_name->empty() ||
      host_name->find('/') != std::string_view::npos || *host_name == "." || *host_name == "..") {
    return std::nullopt;
  }
  Handed handed;
  handed.program = static_cast<pid_t>(*numbers[0]);
  handed.directory.st_dev = static_cast<dev_t>(*numbers[1]);
  handed.directory.st_ino = static_cast<ino_t>(*numbers[2]);
  handed.file.st_dev = static_cast<dev_t>(*numbers[3]);
  handed.file.st_ino = static_cast<ino_t>(*numbers[4]);
  handed.directory_text = *directory_text;
  handed.dos_name = *dos_name;
  handed.host_name = *host_name;
  return handed;
}

// --- The program's side ---

// The directory of the last look, held open: a run looks at every file through the same one.
struct HeldDirectory {
  int fd = -1;
  struct stat identity {};
};

HeldDirectory& Held() {
  static HeldDirectory held;
  return held;
}

// The descriptor moved to a number above those a child is handed things at. Where the process
// may not have that many descriptors, it stays where it is: the child then finds nothing handed
// over at those numbers, and its delete takes the whole rule by path, as any typed command does.
int AboveTheHandedNumbers(int fd) {
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstOwnDescriptor);
  if (moved < 0) return fd;
  close(fd);
  return moved;
}

// A descriptor of `directory` that is the very directory `expected` describes, or -1 (it has
// been swapped for another since the walk that found it).
int HoldDirectory(const std::string& directory, const struct stat& expected) {
  HeldDirectory& held = Held();
  if (held.fd >= 0 && SameEntry(held.identity, expected)) return held.fd;
  int opened = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return -1;
  int fd = AboveTheHandedNumbers(opened);
  struct stat identity;
  if (fd < 0 || fstat(fd, &identity) != 0 || !SameEntry(identity, expected)) {
    if (fd >= 0) close(fd);
    return -1;
  }
  if (held.fd >= 0) close(held.fd);
  held = {fd, identity};
  return fd;
}

struct LastLook {
  bool valid = false;
  std::string path;
  Handed handed;
};

LastLook& TheLastLook() {
  static LastLook look;
  return look;
}

struct Sending {
  int record = -1;  // a memory file, written again for each hand-over
  bool armed = false;
};

Sending& TheSending() {
  static Sending sending;
  return sending;
}

// The look itself. `listed`: the directory the file must stand in, or nullptr for any. Only a
// look at a listed file is one a delete can be handed.
DosResult<FileLook> Look(std::string_view path, const FileIdentity* listed) {
  if (listed != nullptr) TheLastLook().valid = false;
  DosResult<ResolvedPath> resolved = Resolve(path);
  if (!resolved) return Fail(resolved.error());
  if (resolved->device != DeviceKind::None) return Fail(DosError::AccessDenied);
  if (listed != nullptr && IdentityOf(resolved->parent) != *listed) {
    return Fail(DosError::PathNotFound);
  }
  if (!resolved->exists || resolved->is_directory) return Fail(DosError::FileNotFound);
  SplitPath host = Split(resolved->host_path);
  std::string directory(host.directory.size() > 1
                            ? host.directory.substr(0, host.directory.size() - 1)
                            : host.directory);
  std::string name(host.last);
  // A listed file is looked at again through its directory held open, so that the answer is that
  // directory's even if its path names another one by now. Any other file is as the walk that
  // found it has just asked the file system.
  struct stat entry = resolved->entry;
  std::optional<struct stat> target = resolved->status;
  if (listed != nullptr) {
    int at = HoldDirectory(directory, resolved->parent);
    if (at < 0) return Fail(DosError::PathNotFound);
    if (!FreshStatusAt(at, name.c_str(), Links::NotFollowed, entry)) {
      return Fail(ErrorForErrno(errno));
    }
    target = TargetOf(at, name.c_str(), entry);
  }
  if (!target || !IsDosKind(*target) || S_ISDIR(target->st_mode)) {
    return Fail(DosError::FileNotFound);
  }
  FileLook look{IdentityOf(entry), EntrySize(*target), AttributesOf(*target),
                S_ISREG(entry.st_mode)};
  if (listed != nullptr) {
    LastLook& last = TheLastLook();
    last.valid = true;
    last.path = std::string(path);
    SplitPath dos = Split(path);
    last.handed = Handed{getpid(),
                         Held().identity,
                         entry,
                         std::string(dos.directory),
                         UpperAscii(NormalForm(dos.last)),
                         name};
  }
  return look;
}

// --- The interpreter's side ---

struct Received {
  bool present = false;
  bool used = false;  // one delete: the command's
  Handed handed;
};

Received& TheReceived() {
  static Received received;
  return received;
}

// The entry as the file system gives it now, if the held directory and it are still those the
// program looked at.
std::optional<struct stat> HandedEntryAt(const char* name, const Handed& handed) {
  struct stat directory, entry;
  if (!FreshStatusAt(kHandedDirectoryFd, "", Links::Followed, directory) ||
      !S_ISDIR(directory.st_mode) || !SameEntry(directory, handed.directory) ||
      !FreshStatusAt(kHandedDirectoryFd, name, Links::NotFollowed, entry) ||
      !SameEntry(entry, handed.file)) {
    return std::nullopt;
  }
  return entry;
}

// An empty file that DOS may delete: a regular one its owner may write, or a link to one.
enum class Verdict { Delete, ReadOnly, NotTheFile };
Verdict VerdictOn(const char* name, const struct stat& entry) {
  std::optional<struct stat> target = TargetOf(kHandedDirectoryFd, name, entry);
  if (!target || !S_ISREG(target->st_mode) || target->st_size != 0) return Verdict::NotTheFile;
  return IsWritableFile(*target) || S_ISLNK(entry.st_mode) ? Verdict::Delete : Verdict::ReadOnly;
}

int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  long done = syscall(SYS_renameat2, kHandedDirectoryFd, from.c_str(), kHandedDirectoryFd,
                      to.c_str(), RENAME_NOREPLACE);
  if (done == 0 || errno != EINVAL) return static_cast<int>(done);
  // A file system that cannot promise not to replace (bindfs): the entry must be there and the
  // name free, as the rename itself would have found them.
  struct stat status;
  if (fstatat(kHandedDirectoryFd, from.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (fstatat(kHandedDirectoryFd, to.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return renameat(kHandedDirectoryFd, from.c_str(), kHandedDirectoryFd, to.c_str());
}

// Where a file system resolves every call by path (FUSE), the held directory's path may name
// another directory for a moment, where the entry set aside is not and its name is another
// file's. A rename back could then replace that file, its two paths being resolved one by one;
// a link never replaces anything. So the name is given back as a second link, made as soon as
// the path names the held directory again, and the name set aside goes after it. Only a name
// taken meanwhile in the held directory itself spends every attempt.
constexpr int kGiveBackAttempts = 2000;

bool IsElsewhereForAMoment(int error_number) {
  return error_number == ENOENT || error_number == EEXIST;
}

void RemoveAside(const std::string& aside) {
  for (int attempt = 0; attempt < kGiveBackAttempts; ++attempt) {
    if (unlinkat(kHandedDirectoryFd, aside.c_str(), 0) == 0 || errno != ENOENT) return;
  }
}

void GiveNameBack(const std::string& aside, const std::string& name) {
  for (int attempt = 0; attempt < kGiveBackAttempts; ++attempt) {
    if (linkat(kHandedDirectoryFd, aside.c_str(), kHandedDirectoryFd, name.c_str(), 0) == 0) {
      return RemoveAside(aside);
    }
    if (IsElsewhereForAMoment(errno)) continue;
    // No links here (FAT): a rename that does not replace.
    if (RenameWithoutReplacing(aside, name) == 0 || !IsElsewhereForAMoment(errno)) return;
  }
}

constexpr long kFuseMagic = 0x65735546;
constexpr long kSmbMagic = 0x517B;
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;

bool ResolvesEveryCallByPath() {
  struct statfs held;
  if (fstatfs(kHandedDirectoryFd, &held) != 0) return true;
  long type = static_cast<long>(held.f_type);
  return type == kFuseMagic || type == kSmbMagic || type == kCifsMagic || type == kSmb2Magic;
}

}  // namespace

FileIdentity IdentityOf(const struct stat& status) {
  return FileIdentity{std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino)};
}

HandOver TakeHandOver() {
  Sending& sending = TheSending();
  if (!sending.armed) return {};
  sending.armed = false;
  return {sending.record, Held().fd};
}

void ReceiveHandOver() {
  char buffer[kLargestRecord];
  ssize_t got = pread(kHandedRecordFd, buffer, sizeof buffer, 0);
  if (got <= 0) return;
  std::optional<Handed> handed = ParseRecord(std::string_view(buffer, static_cast<size_t>(got)));
  // Only what the program that started this process handed over, and only for this process.
  // From here on the command's path means the handed-over file or nothing: a directory that is
  // not as the program saw it is no reason to look the path up instead.
  if (!handed || handed->program != getppid()) return;
  close(kHandedRecordFd);
  fcntl(kHandedDirectoryFd, F_SETFD, FD_CLOEXEC);
  TheReceived() = Received{true, false, std::move(*handed)};
}

std::optional<DosResult<std::vector<FindEntry>>> HandedOverMatches(std::string_view pattern,
                                                                   EntryDates dates) {
  const Received& received = TheReceived();
  if (!received.present || received.used || dates == EntryDates::Wanted ||
      !Names(received.handed, pattern)) {
    return std::nullopt;
  }
  const char* name = received.handed.host_name.c_str();
  std::optional<struct stat> entry = HandedEntryAt(name, received.handed);
  std::optional<struct stat> target =
      entry ? TargetOf(kHandedDirectoryFd, name, *entry) : std::nullopt;
  if (!target || !IsDosKind(*target)) return Fail(DosError::NoMoreFiles);
  FindEntry found;
  found.name = received.handed.dos_name;
  found.attributes = AttributesOf(*target);
  found.size = EntrySize(*target);
  return std::vector<FindEntry>{found};
}

// Where the kernel works on the held directory itself, a delete relative to it lands in it
// whatever happens to the path on the way; the entry is checked afresh and deleted. A FUSE or
// SMB file system instead resolves every call by the path it has for the directory, so there
// the entry is first renamed, inside the held directory, to a name no DOS text reaches (a host
// name ending in a full stop): what is checked next is what gets deleted, as nothing can take
// its place under that name. When the check fails the entry gets its own name back.
std::optional<DosResult<void>> DeleteHandedOver(std::string_view path) {
  Received& received = TheReceived();
  if (!received.present || received.used || !Names(received.handed, path)) return std::nullopt;
  received.used = true;
  const std::string& name = received.handed.host_name;
  if (!ResolvesEveryCallByPath()) {
    std::optional<struct stat> entry = HandedEntryAt(name.c_str(), received.handed);
    Verdict verdict = entry ? VerdictOn(name.c_str(), *entry) : Verdict::NotTheFile;
    if (verdict == Verdict::ReadOnly) return Fail(DosError::AccessDenied);
    if (verdict == Verdict::NotTheFile) return Fail(DosError::FileNotFound);
    if (unlinkat(kHandedDirectoryFd, name.c_str(), 0) == 0) return DosResult<void>{};
    return Fail(ErrorForErrno(errno));
  }
  std::string aside = ".pell-delete-" + std::to_string(getpid()) + ".";
  if (RenameWithoutReplacing(name, aside) != 0) {
    return Fail(errno == ENOENT ? DosError::FileNotFound : ErrorForErrno(errno));
  }
  std::optional<struct stat> entry = HandedEntryAt(aside.c_str(), received.handed);
  Verdict verdict = entry ? VerdictOn(aside.c_str(), *entry) : Verdict::NotTheFile;
  if (verdict == Verdict::Delete && unlinkat(kHandedDirectoryFd, aside.c_str(), 0) == 0) {
    return DosResult<void>{};
  }
  int error_number = verdict == Verdict::Delete ? errno : 0;
  GiveNameBack(aside, name);
  if (verdict == Verdict::ReadOnly) return Fail(DosError::AccessDenied);
  if (verdict == Verdict::NotTheFile) return Fail(DosError::FileNotFound);
  return Fail(ErrorForErrno(error_number));
}

}  // namespace host

DosResult<FileLook> host::LookAtFile(std::string_view path) {
  return host::Look(path, nullptr);
}

DosResult<FileLook> host::LookAtListedFile(std::string_view path, const FileIdentity& listed) {
  return host::Look(path, &listed);
}

bool host::ListedFileIsGone(std::string_view path, const FileIdentity& listed) {
  return NamesNoFile(host::LookAtListedFile(path, listed));
}

DosResult<void> PinNextDelete(std::string_view path) {
  host::LastLook& last = host::TheLastLook();
  if (!last.valid || last.path != path || host::Held().fd < 0) {
    return host::Fail(DosError::PathNotFound);
  }
  host::Sending& sending = host::TheSending();
  if (sending.record < 0) {
    int created = memfd_create("pell-delete", MFD_CLOEXEC);
    if (created < 0) return host::Fail(host::ErrorForErrno(errno));
    sending.record = host::AboveTheHandedNumbers(created);
  }
  std::string record = host::RecordOf(last.handed);
  if (record.size() > host::kLargestRecord || pwrite(sending.record, record.data(), record.size(),
                                                     0) != static_cast<ssize_t>(record.size())) {
    return host::Fail(DosError::PathNotFound);
  }
  sending.armed = true;
  return {};
}

}  // namespace dos
