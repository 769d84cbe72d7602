// The shipped programs' binding of the DOS interface on Linux: every service is the host DOS's
// own answer, with nothing in front of it (test programs bind the scripted DOS instead).
#include "platform/dos/host/services.h"

namespace dos {

// The `host::` qualifier carries the binding: without it the call would name this very function
// and recurse without end. The same holds for each forwarder below.
DosResult<Handle> Open(std::string_view path, OpenAccess access) {
  return host::Open(path, access);
}
// Not interchangeable with CreateNew, though the signatures match: this one empties a file that
// already has the name, the other refuses with FileExists.
DosResult<Handle> Create(std::string_view path, uint8_t attributes) {
  return host::Create(path, attributes);
}
DosResult<Handle> CreateNew(std::string_view path, uint8_t attributes) {
  return host::CreateNew(path, attributes);
}
// The answer holds an open handle besides the path, so the caller has a Close to make.
DosResult<UniqueFile> CreateUnique(std::string_view directory, uint8_t attributes) {
  return host::CreateUnique(directory, attributes);
}
// The 16-bit count limits one call to 65535 bytes; 70000 bytes take at least two.
DosResult<uint16_t> Read(Handle handle, void* buffer, uint16_t count) {
  return host::Read(handle, buffer, count);
}
DosResult<uint16_t> Write(Handle handle, const void* buffer, uint16_t count) {
  return host::Write(handle, buffer, count);
}
DosResult<void> Close(Handle handle) {
  return host::Close(handle);
}
// The offset is signed: -10 from End in a 100-byte file answers 90.
DosResult<uint32_t> Seek(Handle handle, int32_t offset, SeekOrigin origin) {
  return host::Seek(handle, offset, origin);
}
DosResult<void> Delete(std::string_view path) {
  return host::Delete(path);
}
DosResult<uint8_t> GetAttributes(std::string_view path) {
  return host::GetAttributes(path);
}
DosResult<uint16_t> GetDeviceInfo(Handle handle) {
  return host::GetDeviceInfo(handle);
}
DosResult<void> SetDeviceInfo(Handle handle, uint16_t info) {
  return host::SetDeviceInfo(handle, info);
}
DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern) {
  return host::FindMatches(pattern);
}
DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern, EntryDates dates) {
  return host::FindMatches(pattern, dates);
}
DosResult<std::vector<FindEntry>> FindForDelete(std::string_view pattern) {
  return host::FindForDelete(pattern);
}
// `context` goes through untouched to `visit`, so what it points to must live until this call
// returns.
DosResult<void> ForEachMatch(std::string_view pattern, FindVisitor visit, void* context) {
  return host::ForEachMatch(pattern, visit, context);
}
DosResult<std::string> GetCurrentDirectory(uint8_t drive) {
  return host::GetCurrentDirectory(drive);
}
DosResult<std::string> TrueName(std::string_view path) {
  return host::TrueName(path);
}
DosResult<FileIdentity> DirectoryIdentity(std::string_view path) {
  return host::DirectoryIdentity(path);
}
DosResult<FileLook> LookAtFile(std::string_view path) {
  return host::LookAtFile(path);
}
DosResult<FileLook> LookAtListedFile(std::string_view path, const FileIdentity& listed) {
  return host::LookAtListedFile(path, listed);
}
// Only true is an answer to act on; false also covers a directory that can no longer be told.
bool ListedFileIsGone(std::string_view path, const FileIdentity& listed) {
  return host::ListedFileIsGone(path, listed);
}
void ResetDisk() {
  host::ResetDisk();
}

void StartProcess(int argc, char** argv, std::string_view shipped_interpreter) {
  host::StartProcess(argc, argv, shipped_interpreter);
}
void Terminate(uint8_t return_code) {
  host::Terminate(return_code);
}
// `parameters` holds its command tail as a view, so the caller's text must outlive the call.
// Success means that the child ran, not that it succeeded: its own result comes from
// GetChildReturnCode.
DosResult<void> Exec(std::string_view program, const ExecParameters& parameters) {
  return host::Exec(program, parameters);
}
ChildEnd GetChildReturnCode() {
  return host::GetChildReturnCode();
}

MemoryAnswer ResizeProgramBlock(uint16_t paragraphs) {
  return host::ResizeProgramBlock(paragraphs);
}
MemoryAnswer AllocateBlock(uint16_t paragraphs) {
  return host::AllocateBlock(paragraphs);
}
// Takes a segment where its two neighbours take a size in paragraphs; all are uint16_t, so the
// compiler catches no mix-up.
MemoryAnswer FreeBlock(uint16_t segment) {
  return host::FreeBlock(segment);
}
// Counted in bytes, unlike the blocks above: 65536 here is 4096 paragraphs of 16 bytes there.
bool ResizeBulkStorage(uint32_t bytes) {
  return host::ResizeBulkStorage(bytes);
}

DosVersion GetVersion() {
  return host::GetVersion();
}

}  // namespace dos
