// One command text through the command interpreter: the tail "/C " + text, the interpreter named
// by COMSPEC, and around the call the program's memory, vectors, Ctrl-Break flag and console
// given to the interpreter and taken back afterwards.
#include "shell/run_command.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "failure/ends.h"
#include "failure/error_numbers.h"
#include "failure/rules.h"
#include "failure/system_state.h"
#include "platform/dos/environment.h"
#include "platform/dos/environment_block.h"
#include "platform/dos/exec.h"
#include "platform/dos/memory.h"

namespace pell {
namespace {

constexpr std::string_view kRunOnce = "/C ";
constexpr char kTailEnd = '\r';
constexpr std::string_view kDefaultInterpreter = "\\COMMAND.COM";
constexpr uint32_t kLargestBlock = 0xFFFF;

// Before the interpreter call: the program keeps only what its code, data and stack need. Returns
// the paragraphs given back; DOS never refuses a shrink for lack of memory, and if it did, nothing
// was given.
uint16_t GiveBackMemory() {
  uint16_t before = dos::ProgramBlockParagraphs();
  dos::MemoryAnswer shrunk = dos::ResizeProgramBlock(dos::ProgramMinimumParagraphs());
  if (CheckMemoryAnswer(shrunk) || shrunk.paragraphs >= before) return 0;
  return static_cast<uint16_t>(before - shrunk.paragraphs);
}

// After the interpreter call: what was given back is asked for again. Something the interpreter
// left resident next to the block leaves less; then the program runs on with what DOS has.
void TakeMemoryAgain(uint16_t given_back) {
  if (given_back == 0) return;
  uint16_t current = dos::ProgramBlockParagraphs();
  uint16_t wanted =
      static_cast<uint16_t>(std::min<uint32_t>(uint32_t{current} + given_back, kLargestBlock));
  dos::MemoryAnswer grown = dos::ResizeProgramBlock(wanted);
  if (!CheckMemoryAnswer(grown)) return;
  dos::MemoryAnswer available = dos::ResizeProgramBlock(std::max(grown.paragraphs, current));
  if (CheckMemoryAnswer(available)) RaiseError(ErrorNumber::OutOfMemory);
}

dos::ExecParameters ExecParametersFor(std::string_view command_text, std::string_view tail) {
  dos::ExecParameters parameters;
  parameters.environment_segment = 0;  // the interpreter gets a copy of our environment
  parameters.command_tail = tail;
  size_t used = dos::ParseFilename(command_text, parameters.fcb1);
  (void)dos::ParseFilename(command_text.substr(used), parameters.fcb2);
  return parameters;
}

}  // namespace

namespace {

// The count byte, "/C " and the text, the carriage return: 1 + count + 1 bytes written.
size_t InterpreterTailSize(std::string_view command_text) {
  return 1 + (command_text.empty() ? 0 : kRunOnce.size() + command_text.size()) + 1;
}

void WriteInterpreterTail(std::string_view command_text, char* tail) {
  const size_t count = InterpreterTailSize(command_text) - 2;
  // RunCommand lets no text past kMaxCommandText through, so the count fits the PSP's 127.
  *tail++ = static_cast<char>(count);
  if (!command_text.empty()) {
    tail = std::copy(kRunOnce.begin(), kRunOnce.end(), tail);
    tail = std::copy(command_text.begin(), command_text.end(), tail);
  }
  *tail = kTailEnd;
}

}  // namespace

std::string BuildInterpreterTail(std::string_view command_text) {
  std::string tail(InterpreterTailSize(command_text), '\0');
  WriteInterpreterTail(command_text, tail.data());
  return tail;
}

namespace {

// The value is taken as written: not trimmed, not looked for anywhere else.
std::string_view InterpreterPathOf(std::optional<std::string_view> comspec) {
  if (comspec) return comspec->substr(dos::kComspecEntry.size());
  return kDefaultInterpreter;
}

}  // namespace

std::string FindInterpreterPath(std::string_view environment_block) {
  return std::string(
      InterpreterPathOf(dos::FindEnvironmentEntry(environment_block, [](std::string_view entry) {
        return entry.starts_with(dos::kComspecEntry);
      })));
}

void RunCommand(std::string_view command_text) {
  if (command_text.size() > kMaxCommandText) RaiseError(ErrorNumber::IllegalFunctionCall);
  // The tail of a text that fits is written into room of its own, not the heap.
  std::array<char, 1 + kRunOnce.size() + kMaxCommandText + 1> tail_room;
  WriteInterpreterTail(command_text, tail_room.data());
  const std::string_view tail(tail_room.data(), InterpreterTailSize(command_text));
  // The entry alone: a copy of the block would take the near heap's room beside a long line.
  const std::optional<std::string> comspec = dos::EnvironmentEntry(dos::kComspecEntry);
  const std::string_view interpreter = InterpreterPathOf(comspec);
  const dos::ExecParameters parameters = ExecParametersFor(command_text, tail);

  const uint16_t given_back = GiveBackMemory();
  GiveBackVectorsAndBreakFlag();
  HandConsoleToInterpreter();
  const dos::DosResult<void> ran = dos::Exec(interpreter, parameters);
  TakeVectorsAndBreakFlagAgain();
  TakeConsoleBack();
  TakeMemoryAgain(given_back);

  if (ran) return;
  RaiseError(ran.error() == dos::DosError::NotEnoughMemory ? ErrorNumber::OutOfMemory
                                                           : ErrorNumber::IllegalFunctionCall);
}

}  // namespace pell
