// The start checks, before the first step of the run: DOS version, the vectors the program takes
// over, the screen, the program's memory, the console and Ctrl-Break checking.
#include "failure/start_checks.h"

#include "console/console.h"
#include "failure/end_state.h"
#include "failure/ends.h"
#include "failure/error_numbers.h"
#include "failure/rules.h"
#include "platform/dos/process.h"

namespace pell {
namespace {

constexpr uint8_t kOldestMajorVersion = 2;
constexpr unsigned kRequiredVersion = 2 * 256 + 10;  // DOS 2.10
// Asking for every paragraph there is makes DOS answer with the largest size it has.
constexpr uint16_t kAllParagraphs = 0xFFFF;
// DOS's communication area: where the user timer tick vector is kept while the program runs.
constexpr uint16_t kSavedUserTickOffset = 0x0512;

unsigned VersionNumber(dos::DosVersion version) {
  return version.major * 256u + version.minor;
}

// The program's own steps cause neither trap; a fault of the machine still gets its report.
void OnDivideError() {
  RaiseError(ErrorNumber::DivisionByZero);
}
void OnOverflow() {
  RaiseError(ErrorNumber::Overflow);
}
// The floating-point emulator's entry points. The host does floating point itself, so nothing
// enters them; they are taken over so that the user's emulator is safe from the program.
void OnFloatingPointInterrupt() {}

// Before the version check: the floating-point vectors and the divide error.
void TakeOverFloatingPointAndDivideError() {
  for (unsigned number = dos::kVectorFloatFirst; number <= dos::kVectorFloatLast; ++number) {
    ending::TakeOverVector(static_cast<uint8_t>(number),
                           dos::HandlerVector(OnFloatingPointInterrupt));
  }
  ending::TakeOverVector(dos::kVectorDivideError, dos::HandlerVector(OnDivideError));
}

// Once the version is known to be new enough: the traps and the critical-error handler.
void TakeOverTraps() {
  ending::TakeOverVector(dos::kVectorDivideError, dos::HandlerVector(OnDivideError));
  ending::TakeOverVector(dos::kVectorOverflow, dos::HandlerVector(OnOverflow));
  ending::TakeOverVector(dos::kVectorCriticalError, dos::HandlerVector(ending::OnCriticalError));
}

// After the screen's state: the keyboard and timer vectors are copied into the spares.
void CopyKeyboardAndTimerVectors() {
  ending::NoteVector(dos::kVectorKeyboard);
  ending::NoteVector(dos::kVectorUserTick);
  ending::TakeOverVector(dos::kVectorSpareKeyboard, dos::GetVector(dos::kVectorKeyboard));
  ending::TakeOverVector(dos::kVectorSpareTimer, dos::GetVector(dos::kVectorTimer));
  dos::WriteLowMemoryDword(kSavedUserTickOffset, dos::GetVector(dos::kVectorUserTick).address);
}

// All memory for the program: DOS refuses the whole megabyte with the largest size it has, which is
// then taken.
void TakeAllMemory() {
  dos::MemoryAnswer all = dos::ResizeProgramBlock(kAllParagraphs);
  if (!CheckMemoryAnswer(all)) return;
  dos::MemoryAnswer largest = dos::ResizeProgramBlock(all.paragraphs);
  if (largest.error != dos::DosError::None) RaiseFatal(FatalMessage::MemoryArenaError);
}

// The program's variables ran out of memory (on DOS the near heap: a listing line or the strings
// of a step): reported as the strings running out.
void OnOutOfMemory() {
  RaiseError(ErrorNumber::OutOfStringSpace);
}

}  // namespace

void RunStartChecks() {
  ending::BeginProcess();
  dos::SetOutOfMemoryHandler(OnOutOfMemory);
  dos::DosVersion version = dos::GetVersion();
  if (version.major < kOldestMajorVersion) dos::TerminateOld();
  TakeOverFloatingPointAndDivideError();
  if (VersionNumber(version) < kRequiredVersion) RaiseFatal(FatalMessage::RequiresDos210);
  TakeOverTraps();
  NoteScreenState();
  CopyKeyboardAndTimerVectors();
  TakeAllMemory();
  SettleConsoleMode();
  ending::SaveBreakFlagAndSwitchOff();
}

}  // namespace pell
