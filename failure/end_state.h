// Inside failure/ only (and the tests' in-process ends, which clear its marks): the bookkeeping
// that the three ends, the start checks and the critical-error handler share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "failure/error_location.h"
#include "platform/dos/directory.h"
#include "platform/dos/machine.h"

namespace pell::ending {

// One vector the program takes over (or only notes) and what it held before.
struct VectorSlot {
  uint8_t number = 0;
  bool saved = false;
  dos::Vector original;
  std::optional<dos::Vector> ours;  // none: only noted, the program enters nothing of its own
  bool timer_or_keyboard = false;   // put back with the timer interrupt masked
};

// Divide error, overflow, critical error, the ten floating-point interrupts, keyboard, user
// timer tick and the two spare vectors.
inline constexpr size_t kSlotCount = 3 + (dos::kVectorFloatLast - dos::kVectorFloatFirst + 1) + 4;
// DOS gives a process 20 handles, so no more files than that can be open at once.
inline constexpr size_t kMaxOpenFiles = 20;

// The files the run makes for itself and must not leave behind: the probe and the listing file.
inline constexpr size_t kMaxFilesMade = 2;
struct FileMade {
  std::string path;
  dos::FileIdentity identity;  // what it was when made: a file that took its name since is kept
};

// Everything the ends of a run keep track of from the start checks on: where the run is, whether
// an end has begun, what is open, what the strings take, what was taken over.
struct EndState {
  ErrorLocation location;
  bool ending = false;                    // EndRun, RaiseError or RaiseFatal has begun
  bool critical_handler_running = false;  // vector 24h's rule is at work
  std::array<std::optional<dos::Handle>, kMaxOpenFiles> open_files{};
  std::array<std::optional<FileMade>, kMaxFilesMade> files_made{};
  size_t string_bytes = 0;  // of the string area
  std::array<VectorSlot, kSlotCount> slots{};
  size_t slot_count = 0;
  std::optional<bool> user_break_checking;  // known once the start checks saved it
};
EndState& State();

// A fresh process: nothing taken over, nothing open, no string charged, no end begun. Called
// first by the start checks.
void BeginProcess();

// An end has begun (EndRun, RaiseError or RaiseFatal). Whatever fails from then on is not
// reported again: the first failure is the one the user sees.
bool EndInProgress();
// Marks the end as under way. An end finishes with the process, and the mark goes with it.
void BeginEnd();

// Every end closes what the program still holds open, ignoring what DOS answers.
void CloseOpenFiles();
// Every end, after closing, removes the files the run made that are still its own.
void RemoveFilesMade();

// Saves a vector's old contents the first time and enters `ours` in it.
void TakeOverVector(uint8_t number, dos::Vector ours);
// Saves a vector's contents to be put back at the end, without changing it.
void NoteVector(uint8_t number);
void SaveBreakFlagAndSwitchOff();

// The handler the start checks enter in vector 24h: the device and disk table, then RaiseError.
dos::CriticalAction OnCriticalError(const dos::CriticalError& error);

// What every end gives back, for whatever has been taken over so far: the screen, the timer
// and keyboard vectors, the other vectors and the Ctrl-Break flag.
void GiveBackSystemState();

}  // namespace pell::ending
