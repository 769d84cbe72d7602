// The services of the DOS interface that a program's binding hands to the host DOS: each is the
// host's answer to the service of the same name in the headers of platform/dos/.
// A shipped program's binding (bind_host.cpp) calls them directly; a test program's scripted DOS
// asks its rules first and then calls them. The services not named here the host gives itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/bulk_storage.h"
#include "platform/dos/delete_handover.h"
#include "platform/dos/devices.h"
#include "platform/dos/directory.h"
#include "platform/dos/dos_types.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/dos/memory.h"
#include "platform/dos/process.h"
#include "platform/dos/search.h"

namespace dos::host {

// Where the host DOS answers as no other DOS would:
// - Drive C: is the host root and the only drive: GetCurrentDrive is always 2 (C:), and
//   GetCurrentDirectory of another drive is InvalidDrive; a current directory whose DOS form
//   names another directory, or none, is PathNotFound.
// - CreateNew: a name that two host entries could mean, or that something other than a file
//   holds, is AccessDenied, as it is for Create.
// - Write: a count of zero writes nothing (it does not truncate).
// - SetDeviceInfo: raw mode on a device is bookkeeping; no host terminal setting changes.
// - FindMatches with EntryDates::NotWanted leaves dates and times 0, and so never has the host
//   read its time zone, which only a listing needs.
// - TrueName follows host symbolic links; PathNotFound when the canonical form would name
//   another entry (a host name with padding or a twin spelling on the way).
// - DirectoryIdentity and EntryIdentity are the entry's device and inode.
// - StartProcess: the command tail is a blank and the arguments joined by single blanks, at most
//   127 bytes. The environment block is the host environment in order; without a COMSPEC= entry
//   one is appended naming `shipped_interpreter` in the directory of the running executable, so
//   that a fresh install runs out of the box.

DosResult<Handle> Open(std::string_view path, OpenAccess access);
DosResult<Handle> Create(std::string_view path, uint8_t attributes);
DosResult<Handle> CreateNew(std::string_view path, uint8_t attributes);
DosResult<UniqueFile> CreateUnique(std::string_view directory, uint8_t attributes);
DosResult<uint16_t> Read(Handle handle, void* buffer, uint16_t count);
DosResult<uint16_t> Write(Handle handle, const void* buffer, uint16_t count);
DosResult<void> Close(Handle handle);
DosResult<uint32_t> Seek(Handle handle, int32_t offset, SeekOrigin origin);
DosResult<void> Delete(std::string_view path);
DosResult<uint8_t> GetAttributes(std::string_view path);
DosResult<uint16_t> GetDeviceInfo(Handle handle);
DosResult<void> SetDeviceInfo(Handle handle, uint16_t info);
DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern);
DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern, EntryDates dates);
DosResult<void> ForEachMatch(std::string_view pattern, FindVisitor visit, void* context);
DosResult<std::string> GetCurrentDirectory(uint8_t drive);
DosResult<std::string> TrueName(std::string_view path);
DosResult<FileIdentity> DirectoryIdentity(std::string_view path);
DosResult<FileLook> LookAtFile(std::string_view path);
DosResult<FileLook> LookAtListedFile(std::string_view path, const FileIdentity& listed);
void ResetDisk();

void StartProcess(int argc, char** argv, std::string_view shipped_interpreter);
[[noreturn]] void Terminate(uint8_t return_code);
DosResult<void> Exec(std::string_view program, const ExecParameters& parameters);
ChildEnd GetChildReturnCode();

MemoryAnswer ResizeProgramBlock(uint16_t paragraphs);
MemoryAnswer AllocateBlock(uint16_t paragraphs);
MemoryAnswer FreeBlock(uint16_t segment);
bool ResizeBulkStorage(uint32_t bytes);
// The bytes the bulk storage holds now.
uint32_t BulkStorageSize();

DosVersion GetVersion();

}  // namespace dos::host
