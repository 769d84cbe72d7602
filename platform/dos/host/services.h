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

// Each service has the type of the interface's service of the same name, so that the two cannot
// drift apart; an overloaded or [[noreturn]] service is declared in full.
decltype(dos::Open) Open;
decltype(dos::Create) Create;
decltype(dos::CreateNew) CreateNew;
decltype(dos::CreateUnique) CreateUnique;
decltype(dos::Read) Read;
decltype(dos::Write) Write;
decltype(dos::Close) Close;
decltype(dos::Seek) Seek;
decltype(dos::Delete) Delete;
decltype(dos::GetAttributes) GetAttributes;
decltype(dos::ResetDisk) ResetDisk;
decltype(dos::GetDeviceInfo) GetDeviceInfo;
decltype(dos::SetDeviceInfo) SetDeviceInfo;
DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern);
DosResult<std::vector<FindEntry>> FindMatches(std::string_view pattern, EntryDates dates);
decltype(dos::FindForDelete) FindForDelete;
decltype(dos::ForEachMatch) ForEachMatch;
decltype(dos::GetCurrentDirectory) GetCurrentDirectory;
decltype(dos::TrueName) TrueName;
decltype(dos::DirectoryIdentity) DirectoryIdentity;
decltype(dos::LookAtFile) LookAtFile;
decltype(dos::LookAtListedFile) LookAtListedFile;
decltype(dos::ListedFileIsGone) ListedFileIsGone;

decltype(dos::StartProcess) StartProcess;
[[noreturn]] void Terminate(uint8_t return_code);
decltype(dos::Exec) Exec;
decltype(dos::GetChildReturnCode) GetChildReturnCode;

decltype(dos::ResizeProgramBlock) ResizeProgramBlock;
decltype(dos::AllocateBlock) AllocateBlock;
decltype(dos::FreeBlock) FreeBlock;
decltype(dos::ResizeBulkStorage) ResizeBulkStorage;
// The bytes the bulk storage holds now.
uint32_t BulkStorageSize();

decltype(dos::GetVersion) GetVersion;

}  // namespace dos::host
