// Inside failure/ only: the bookkeeping that the three ends, the start checks and the
// critical-error handler share.
#pragma once

#include <cstdint>

#include "platform/dos/machine.h"

namespace pell::ending {

// A fresh process: nothing taken over, nothing open, no string charged, no end begun. Called
// first by the start checks.
void BeginProcess();
void ResetSystemState();
void ResetOpenFiles();
void ResetStringSpace();
void ResetReport();
void ResetCriticalHandler();

// An end has begun (EndRun, RaiseError or RaiseFatal). Whatever fails from then on is not
// reported again: the first failure is the one the user sees.
bool EndInProgress();
// Marks the end as under way for as long as it lives. An end finishes with the process, so the
// mark only goes when an end is left some other way: an in-process test's terminate hook that
// throws, after which the next run ends afresh.
struct EndUnderWay {
  EndUnderWay();
  ~EndUnderWay();
  EndUnderWay(const EndUnderWay&) = delete;
  EndUnderWay& operator=(const EndUnderWay&) = delete;
};

// Every end closes what the program still holds open, ignoring what DOS answers.
void CloseOpenFiles();

// Saves a vector's old contents the first time and enters `ours` in it.
void TakeOverVector(uint8_t number, dos::Vector ours);
// Saves a vector's contents to be put back at the end, without changing it.
void NoteVector(uint8_t number);
void SaveBreakFlagAndSwitchOff();

// The handler the start checks enter in vector 24h: the device and disk table, then RaiseError.
dos::CriticalAction OnCriticalError(const dos::CriticalError& error);

// EndRun's steps 2 to 5, for whatever has been taken over so far.
void GiveBackSystemState();

}  // namespace pell::ending
