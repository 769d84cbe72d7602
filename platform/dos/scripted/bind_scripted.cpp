// The test programs' binding of the DOS interface on Linux: each service the scripted DOS can
// answer asks the rules first (script.h) and then forwards to the host DOS. A scripted answer
// enters the critical-error handler and records its extended error as the host's own would.
#include "platform/dos/extended_error.h"
#include "platform/dos/host/delete_handover.h"
#include "platform/dos/host/file_host.h"
#include "platform/dos/host/services.h"
#include "platform/dos/scripted/script.h"

namespace dos {
namespace {

using script::Service;

// A scripted answer in front of the host: the error to return, or nullopt to go on with the
// host (no rule, or a critical error that the handler ignored).
std::optional<DosError> ScriptedFailure(Service service, std::string_view path = {}) {
  std::optional<script::Answer> answer = script::Intercept(service, path);
  if (!answer) return std::nullopt;
  DosError error = script::Apply(*answer);
  if (error == DosError::None) return std::nullopt;
  return error;
}

// The scripted answer of `service` if a rule gives one, else the host's.
template <typename HostCall>
auto InFrontOfHost(Service service, std::string_view path, HostCall host_call)
    -> decltype(host_call()) {
  if (std::optional<DosError> scripted = ScriptedFailure(service, path)) return *scripted;
  return host_call();
}

// A scripted answer stands in for the arena's; the arena itself stays as it is.
std::optional<MemoryAnswer> ScriptedMemoryAnswer(Service service, uint16_t requested) {
  std::optional<script::Answer> answer = script::Intercept(service);
  if (!answer) return std::nullopt;
  DosError error = script::Apply(*answer);
  uint16_t paragraphs =
      error == DosError::None && answer->paragraphs == 0 ? requested : answer->paragraphs;
  return MemoryAnswer{error, paragraphs, 0};
}

// A standard handle the process started with whose device information the test fakes.
host::OpenFile* FakedStandardFile(Handle handle) {
  host::OpenFile* file = host::FindOpenFile(handle);
  if (file == nullptr || !file->standard || !script::StandardHandleInfo(handle)) return nullptr;
  return file;
}

}  // namespace

DosResult<Handle> Open(std::string_view path, OpenAccess access) {
  return InFrontOfHost(Service::Open, path, [&] { return host::Open(path, access); });
}
DosResult<Handle> Create(std::string_view path, uint8_t attributes) {
  return InFrontOfHost(Service::Create, path, [&] { return host::Create(path, attributes); });
}
DosResult<Handle> CreateNew(std::string_view path, uint8_t attributes) {
  return InFrontOfHost(Service::CreateNew, path, [&] { return host::CreateNew(path, attributes); });
}
DosResult<UniqueFile> CreateUnique(std::string_view directory, uint8_t attributes) {
  return InFrontOfHost(Service::CreateUnique, directory,
                       [&] { return host::CreateUnique(directory, attributes); });
}
DosResult<uint16_t> Read(Handle handle, void* buffer, uint16_t count) {
  return InFrontOfHost(Service::Read, {}, [&] { return host::Read(handle, buffer, count); });
}

// Writes to standard output go to the test's text when it captures them, after the host's
// checks of the handle.
DosResult<uint16_t> Write(Handle handle, const void* buffer, uint16_t count) {
  if (std::optional<DosError> scripted = ScriptedFailure(Service::Write)) return *scripted;
  std::string* captured = script::CapturedStandardOutput();
  if (captured == nullptr || handle != kStandardOutput) return host::Write(handle, buffer, count);
  DosResult<uint16_t> checked = host::Write(handle, buffer, 0);
  if (!checked || count == 0) return checked;
  captured->append(static_cast<const char*>(buffer), count);
  return count;
}

// The handle is released whatever the script answers; the scripted error stays the one 59h
// reports.
DosResult<void> Close(Handle handle) {
  std::optional<DosError> scripted = ScriptedFailure(Service::Close);
  if (!scripted) return host::Close(handle);
  uint16_t recorded = GetExtendedError().code;
  (void)host::Close(handle);
  RecordExtendedError(recorded);
  return *scripted;
}

DosResult<uint32_t> Seek(Handle handle, int32_t offset, SeekOrigin origin) {
  return InFrontOfHost(Service::Seek, {}, [&] { return host::Seek(handle, offset, origin); });
}
DosResult<void> Delete(std::string_view path) {
  return InFrontOfHost(Service::Delete, path, [&] { return host::Delete(path); });
}
DosResult<uint8_t> GetAttributes(std::string_view path) {
  return InFrontOfHost(Service::GetAttributes, path, [&] { return host::GetAttributes(path); });
}

DosResult<uint16_t> GetDeviceInfo(Handle handle) {
  if (std::optional<DosError> scripted = ScriptedFailure(Service::GetDeviceInfo)) return *scripted;
  const host::OpenFile* file = FakedStandardFile(handle);
  if (file == nullptr) return host::GetDeviceInfo(handle);
  uint16_t info = *script::StandardHandleInfo(handle);
  if ((info & kInfoIsDevice) && file->raw) info |= kInfoRawMode;
  return info;
}

DosResult<void> SetDeviceInfo(Handle handle, uint16_t info) {
  if (std::optional<DosError> scripted = ScriptedFailure(Service::SetDeviceInfo)) return *scripted;
  host::OpenFile* file = FakedStandardFile(handle);
  if (file == nullptr) return host::SetDeviceInfo(handle, info);
  return host::SetRawModeOf(*file, *script::StandardHandleInfo(handle), info);
}

DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern) {
  return InFrontOfHost(Service::FindMatches, pattern, [&] { return host::FindMatches(pattern); });
}
DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern, EntryDates dates) {
  return InFrontOfHost(Service::FindMatches, pattern,
                       [&] { return host::FindMatches(pattern, dates); });
}
DosResult<std::vector<FindEntry>> FindForDelete(std::string_view pattern) {
  return InFrontOfHost(Service::FindMatches, pattern, [&] { return host::FindForDelete(pattern); });
}
DosResult<void> ForEachMatch(std::string_view pattern, FindVisitor visit, void* context) {
  return InFrontOfHost(Service::FindMatches, pattern,
                       [&] { return host::ForEachMatch(pattern, visit, context); });
}
DosResult<std::string> GetCurrentDirectory(uint8_t drive) {
  return InFrontOfHost(Service::CurrentDirectory, {},
                       [&] { return host::GetCurrentDirectory(drive); });
}
DosResult<std::string> TrueName(std::string_view path) {
  return InFrontOfHost(Service::TrueName, path, [&] { return host::TrueName(path); });
}
DosResult<FileIdentity> DirectoryIdentity(std::string_view path) {
  return InFrontOfHost(Service::DirectoryIdentity, path,
                       [&] { return host::DirectoryIdentity(path); });
}
DosResult<FileLook> LookAtFile(std::string_view path) {
  return InFrontOfHost(Service::LookAtFile, path, [&] { return host::LookAtFile(path); });
}
DosResult<FileLook> LookAtListedFile(std::string_view path, const FileIdentity& listed) {
  return InFrontOfHost(Service::LookAtFile, path,
                       [&] { return host::LookAtListedFile(path, listed); });
}
bool ListedFileIsGone(std::string_view path, const FileIdentity& listed) {
  return NamesNoFile(LookAtListedFile(path, listed));
}

void ResetDisk() {
  // A scripted answer can only raise its critical error here; DOS reports nothing back.
  (void)ScriptedFailure(Service::ResetDisk);
  host::ResetDisk();
}

void StartProcess(int argc, char** argv, std::string_view shipped_interpreter) {
  host::StartProcess(argc, argv, shipped_interpreter);
  // The scripted DOS that a test hands over in the environment.
  script::LoadRulesFromEnvironment();
}

void Terminate(uint8_t return_code) {
  if (script::TerminateHook hook = script::CurrentTerminateHook()) hook(return_code);
  host::Terminate(return_code);
}

DosResult<void> Exec(std::string_view program, const ExecParameters& parameters) {
  std::optional<script::Answer> scripted = script::Intercept(Service::Exec, program);
  if (!scripted) return host::Exec(program, parameters);
  // What the program handed over was for this EXEC's child, and none is started.
  [[maybe_unused]] const host::HandOver handed = host::TakeHandOver();
  DosError error = script::Apply(*scripted);
  if (error != DosError::None) return error;
  return {};
}

ChildEnd GetChildReturnCode() {
  // A scripted end of the child: how DOS would report one broken off by Ctrl-C or a critical
  // error, which no emulator can be made to produce on purpose.
  if (std::optional<script::Answer> scripted = script::Intercept(Service::ChildEnd)) {
    return ChildEnd{static_cast<TerminationType>(scripted->error), 0};
  }
  return host::GetChildReturnCode();
}

MemoryAnswer ResizeProgramBlock(uint16_t paragraphs) {
  if (auto scripted = ScriptedMemoryAnswer(Service::Resize, paragraphs)) return *scripted;
  return host::ResizeProgramBlock(paragraphs);
}
MemoryAnswer AllocateBlock(uint16_t paragraphs) {
  if (auto scripted = ScriptedMemoryAnswer(Service::Allocate, paragraphs)) return *scripted;
  return host::AllocateBlock(paragraphs);
}
MemoryAnswer FreeBlock(uint16_t segment) {
  if (auto scripted = ScriptedMemoryAnswer(Service::Free, 0)) return *scripted;
  return host::FreeBlock(segment);
}

bool ResizeBulkStorage(uint32_t bytes) {
  // A test stands in for a DOS without memory to spare; shrinking always works.
  if (bytes > host::BulkStorageSize() && script::Intercept(Service::BulkStorage)) return false;
  return host::ResizeBulkStorage(bytes);
}

DosVersion GetVersion() {
  return script::ScriptedVersion().value_or(host::GetVersion());
}

}  // namespace dos
