// The three ends of a run: the error report of a numbered error, a fatal system message, and the
// normal end. Each closes what is open, gives back the saved system state and ends with exit
// code 0. The report is written byte by byte with DOS's direct console output, so it goes
// wherever standard output is redirected, and no Ctrl-Break check is made while it is written.
#include <array>
#include <string>

#include "console/console.h"
#include "failure/end_state.h"
#include "failure/ends.h"
#include "failure/error_location.h"
#include "failure/error_numbers.h"
#include "platform/dos/code_address.h"
#include "platform/dos/process.h"

namespace pell {
namespace {

constexpr size_t kModuleNameWidth = 8;
// What the parent learns: 0 after a complete run, 1 after any failure, 2 after a run that ended
// normally but left collected files unmoved, so that a caller such as `pellaxo src && rmdir src`
// never goes on after a run that did not do its whole job.
constexpr uint8_t kCompleteRunExitCode = 0;
constexpr uint8_t kFailureExitCode = 1;
constexpr uint8_t kFilesLeftExitCode = 2;
constexpr std::string_view kKeyPrompt = "Hit any key to return to system";
// The pause before the key wait: a fixed count of idle passes, as the DOS build makes it.
constexpr unsigned kPauseRounds = 200;
constexpr unsigned kPassesPerRound = 1000;

std::string& ModuleName() {
  static std::string name(kModuleNameWidth, ' ');
  return name;
}

void WriteDirect(std::string_view text) {
  for (char c : text) dos::DirectConsoleOutput(static_cast<uint8_t>(c));
}

void WriteDirectLineEnd() {
  WriteDirect("\r\n");
  NoteDirectLineEnd();
}

std::string HexWord(uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text(4, '0');
  for (size_t i = 0; i < text.size(); ++i) text[3 - i] = kDigits[(value >> (4 * i)) & 0xF];
  return text;
}

void Pause() {
  for (unsigned round = 0; round < kPauseRounds; ++round) {
    volatile unsigned countdown = kPassesPerRound;
    while (countdown > 0) countdown = countdown - 1;
  }
}

// Keys typed before or during the pause are thrown away: only a key pressed after it counts.
void KeyPrompt() {
  WriteDirectLineEnd();
  WriteDirect(kKeyPrompt);
  Pause();
  (void)dos::FlushAndReadKey();
  WriteDirectLineEnd();
}

// A failure while an end is under way (a trap, say) does not report again; the end that
// began is finished in the plainest way.
void FinishEndUnderWay() {
  if (!ending::State().ending) return;
  ending::GiveBackSystemState();
  dos::Terminate(kFailureExitCode);
}

}  // namespace

namespace ending {

bool EndInProgress() {
  return ending::State().ending;
}
void BeginEnd() {
  ending::State().ending = true;
}
EndState& State() {
  static EndState state;
  return state;
}

void BeginProcess() {
  State() = EndState{};
}

}  // namespace ending

// On DOS the place is the return address of the step's own call, the first call after this
// one, or of this very call until the step's call has made a service call; elsewhere the step's
// own number stands for it.
[[gnu::noinline]] void EnterStep(ErrorLocation location) {
  if (std::optional<dos::CodeAddress> code = dos::CodeAddressOf(__builtin_return_address(0))) {
    location = ErrorLocation{code->segment, code->offset};
  }
  ending::State().location = location;
  dos::WatchStepCall(__builtin_frame_address(0));
}

namespace {

ErrorLocation FailingStepLocation() {
  if (std::optional<dos::CodeAddress> call = dos::StepCallAddress()) {
    return ErrorLocation{call->segment, call->offset};
  }
  return ending::State().location;
}

}  // namespace

void SetModuleName(std::string_view program_name) {
  std::string& name = ModuleName();
  name.assign(program_name.substr(0, kModuleNameWidth));
  name.resize(kModuleNameWidth, ' ');
}

void RaiseError(ErrorNumber number) {
  FinishEndUnderWay();
  ending::BeginEnd();
  const ErrorLocation location = FailingStepLocation();
  WriteDirectLineEnd();
  WriteDirect(MessageText(number));
  WriteDirect(" in ");
  WriteDirect("module ");
  WriteDirect(ModuleName());
  WriteDirect(" at address ");
  WriteDirect(HexWord(location.segment));
  WriteDirect(":");
  WriteDirect(HexWord(location.offset));
  WriteDirectLineEnd();
  ending::CloseOpenFiles();
  ending::RemoveFilesMade();
  if (CurrentConsoleMode() == ConsoleMode::Screen && InputIsConsole()) KeyPrompt();
  ending::GiveBackSystemState();
  dos::Terminate(kFailureExitCode);
}

void RaiseFatal(FatalMessage message) {
  FinishEndUnderWay();
  ending::BeginEnd();
  WriteDirectLineEnd();
  WriteDirect(FatalText(message));
  WriteDirectLineEnd();
  ending::CloseOpenFiles();
  ending::RemoveFilesMade();
  ending::GiveBackSystemState();
  dos::Terminate(kFailureExitCode);
}

void EndRun(RunOutcome outcome) {
  FinishEndUnderWay();
  ending::BeginEnd();
  ending::CloseOpenFiles();
  ending::RemoveFilesMade();
  ending::GiveBackSystemState();
  // A report the user never got is no complete run, whatever it would have said.
  uint8_t exit_code = outcome == RunOutcome::AllMoved ? kCompleteRunExitCode : kFilesLeftExitCode;
  if (ReportWasLost()) exit_code = kFailureExitCode;
  dos::Terminate(exit_code);
}

}  // namespace pell
