// The rules, shared by every step that touches a file or asks DOS for memory, that turn DOS's
// answers into error numbers.
#pragma once

#include <cstdint>

#include "failure/error_numbers.h"
#include "platform/dos/dos_types.h"
#include "platform/dos/machine.h"
#include "platform/dos/memory.h"

namespace pell {

// The device and disk table: first row that fits. `extended` is what 59h reports, read only
// under DOS 3 or later.
ErrorNumber CriticalErrorNumber(const dos::CriticalError& error, dos::DosVersion version,
                                uint16_t extended);
// DOS 3.0 brought both the extended error (59h) and create new file (5Bh).
inline constexpr uint8_t kDos3Major = 3;
bool IsDos3OrLater(dos::DosVersion version);
// What 59h reports now, under DOS 3 or later; 0 before, where there is nothing to ask.
uint16_t ExtendedErrorCode(dos::DosVersion version);

// What a refused read, write or close was made on.
enum class FileKind : uint8_t { DiskFile, Device };
// A refused read, write or close of a file the program holds open.
ErrorNumber RefusedTransferNumber(FileKind kind, dos::DosVersion version, uint16_t extended);
[[noreturn]] void RaiseRefusedTransfer(FileKind kind);
// True for DOS 3 or later when 59h reports a sharing (20h) or lock (21h) violation.
bool IsSharingOrLockViolation();
// A refused access to a disk file: 70 "Permission denied" for a sharing or lock violation,
// 75 "Path/File access error" for any other refusal.
ErrorNumber AccessDeniedNumber(bool sharing_or_lock_violation);

// The opens and the create of the program's own files, judged by DOS's answer.
// The listing file: path not found 76, access denied 70 or 75, anything else 53.
ErrorNumber ListingOpenErrorNumber(dos::DosError error, bool sharing_or_lock_violation);
// The create step's first open: path not found 76, access denied 70 or 75, anything else but
// file not found 67.
ErrorNumber FirstOpenErrorNumber(dos::DosError error, bool sharing_or_lock_violation);
// The create (3Ch, or 5Bh from DOS 3.0 on): access denied 67 when the directory entry cannot be
// made (59h says 52h, or DOS before 3.0 cannot tell), else 75; file not found 53; else 67.
ErrorNumber CreateErrorNumber(dos::DosError error, dos::DosVersion version, uint16_t extended);
// The open after the create: access denied 70 or 75, file not found 53, anything else 67.
ErrorNumber SecondOpenErrorNumber(dos::DosError error, bool sharing_or_lock_violation);
// Judges a memory request's answer: ArenaTrashed ends the run with the fatal "DOS memory-arena
// error", any other error but NotEnoughMemory with "Far heap corrupt". Returns whether the
// request was refused for want of memory (false for success).
bool CheckMemoryAnswer(const dos::MemoryAnswer& answer);

}  // namespace pell
