// Every way a run ends: the normal end, a numbered error with its report, a fatal system
// message; the start checks before the run; and the rules, shared by every step that touches a
// file or builds a text string, that turn DOS's answers into error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos_types.h"
#include "platform/dos/machine.h"
#include "platform/dos/memory.h"

namespace pell {

// The numbers the user sees in the error report; not DOS's numbers.
enum class ErrorNumber : uint8_t {
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  DivisionByZero = 11,
  OutOfStringSpace = 14,
  StringFormulaTooComplex = 16,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  DeviceIoError = 57,
  FileAlreadyExists = 58,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
  SourceIsCurrentDirectory = 77,
};

enum class FatalMessage { RequiresDos210, MemoryArenaError, FarHeapCorrupt };

// The MessageTable: the text of a number, "Unprintable error" for one without text.
std::string_view MessageText(ErrorNumber number);
std::string_view FatalText(FatalMessage message);

// Where the failing step was called from, printed as SSSS:OOOO. On DOS the code segment and the
// offset just after the call that entered the step; elsewhere segment 0 and the offset
// (run step << 8) | call within the step, stable from build to build.
struct ErrorLocation {
  uint16_t segment = 0;
  uint16_t offset = 0;
};
constexpr ErrorLocation StepLocation(uint8_t step, uint8_t call = 0) {
  return ErrorLocation{0, static_cast<uint16_t>(step << 8 | call)};
}
// The run sequence names the step it is carrying out; an error report names that place.
void EnterStep(ErrorLocation location);

// The module name field: the program name padded with blanks to 8 characters.
void SetModuleName(std::string_view program_name);

[[noreturn]] void RaiseError(ErrorNumber number);
[[noreturn]] void RaiseFatal(FatalMessage message);
// How a run that reached its end went: every collected file moved (an empty directory
// included), or some of them left where they were (a delete refused, a name passed over).
enum class RunOutcome : uint8_t { AllMoved, FilesLeft };
// The normal end. Its exit status: 0 when every collected file moved, 2 when some were left,
// and 1 whatever the outcome when a write of the report did not reach standard output whole.
[[noreturn]] void EndRun(RunOutcome outcome = RunOutcome::AllMoved);

// Start checks 1 to 8, before the first step of the run.
void RunStartChecks();

// --- The program's open files: every end closes what is still open. -------------------------
void NoteFileOpened(dos::Handle handle);
void NoteFileClosed(dos::Handle handle);

// --- The files the run makes for itself: every end removes them. ---------------------------
// `path` was just made by this run (the probe of the current directory, the claimed listing
// file): from now on every end removes it, as long as it is still the file made then.
void NoteFileMade(std::string_view path);
// Removes it now, the same way, and forgets it.
void RemoveFileMade(std::string_view path);

// --- Around a command-interpreter call ----------------------------------------------------------
// Vectors, Ctrl-Break flag: give back what the start checks took over, and take it again.
void GiveBackVectorsAndBreakFlag();
void TakeVectorsAndBreakFlagAgain();

// --- Shared rules -------------------------------------------------------------------------------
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
// A memory request's answer: ArenaTrashed is fatal "DOS memory-arena error", NotEnoughMemory
// is handed back (true), any other error is fatal "Far heap corrupt"; success gives false.
bool NotEnoughMemory(const dos::MemoryAnswer& answer);

// Text-string limits: a string longer than 32,767 characters raises error 5; the string area
// (kStringAreaBytes in this build) full raises error 14.
inline constexpr size_t kMaxStringLength = 32767;
// On DOS the area is what the 64 KB data segment leaves, just under 57,000 bytes. Here it only
// bounds the memory a run can take: 16 MiB holds over a million 12-character names, far more
// than any directory a run meets.
inline constexpr size_t kStringAreaBytes = size_t{16} << 20;
void CheckStringLength(size_t length);
void ChargeStringSpace(size_t bytes);
void ReleaseStringSpace(size_t bytes);

}  // namespace pell
