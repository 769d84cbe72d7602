// The machine as a DOS program sees it beyond files: interrupt vectors, the critical-error
// interrupt, the interrupt controller mask, Ctrl-Break checking, low memory, the version and
// the keyboard. A back-end without the machine itself (the host DOS) keeps the books of it, so
// that its effects are what a program can observe.
#pragma once

#include <cstdint>

#include "platform/dos/dos_types.h"

namespace dos {

// --- Interrupt vectors (25h set, 35h get) --------------------------------------------------

// A vector as DOS stores it: segment in the high word, offset in the low word.
struct Vector {
  uint32_t address = 0;
  friend bool operator==(Vector, Vector) = default;
};

// What DOS hands the critical-error handler (int 24h).
struct CriticalError {
  uint8_t type = 0;                 // AH: bit 7 set = not a disk error; bit 0 = during a write
  uint8_t code = 0;                 // low byte of DI: 00h write-protect, 02h not ready, ...
  uint16_t device_attributes = 0;   // attribute word of the failing device's header
};
inline constexpr uint8_t kCriticalNotDisk = 0x80;

enum class CriticalAction : uint8_t { Ignore = 0, Retry = 1, Abort = 2, Fail = 3 };

using TrapHandler = void (*)();
using CriticalHandler = CriticalAction (*)(const CriticalError&);

inline constexpr uint8_t kVectorDivideError = 0x00;
inline constexpr uint8_t kVectorOverflow = 0x04;
inline constexpr uint8_t kVectorTimer = 0x08;
inline constexpr uint8_t kVectorKeyboard = 0x09;
inline constexpr uint8_t kVectorUserTick = 0x1C;
inline constexpr uint8_t kVectorCriticalError = 0x24;
inline constexpr uint8_t kVectorSpareKeyboard = 0xEF;
inline constexpr uint8_t kVectorSpareTimer = 0xF0;
// The floating-point emulator's interrupts, 34h to 3Dh.
inline constexpr uint8_t kVectorFloatFirst = 0x34;
inline constexpr uint8_t kVectorFloatLast = 0x3D;

Vector GetVector(uint8_t number);
void SetVector(uint8_t number, Vector vector);
// The far address under which a handler of the program is entered into a vector.
Vector HandlerVector(TrapHandler handler);
Vector HandlerVector(CriticalHandler handler);

// Called by the file services of a back-end that must stand in for int 24h itself (the host
// DOS, the scripted DOS): enters the handler in vector 24h. With DOS's own handler still in place
// the answer is Fail.
CriticalAction RaiseCriticalError(const CriticalError& error);

// --- Interrupt controller mask (port 21h) ---------------------------------------------------
uint8_t ReadInterruptMask();
void WriteInterruptMask(uint8_t mask);
inline constexpr uint8_t kTimerIrqBit = 0x01;

// --- Ctrl-Break checking (33h) --------------------------------------------------------------
// While checking is off Ctrl-Break does not end the program (on the host DOS: SIGINT is ignored).
bool GetBreakChecking();
void SetBreakChecking(bool on);

// --- Low memory (segment 0000h) -------------------------------------------------------------
uint32_t ReadLowMemoryDword(uint16_t offset);
void WriteLowMemoryDword(uint16_t offset, uint32_t value);

// --- Version (30h) --------------------------------------------------------------------------
DosVersion GetVersion();  // the version DOS reports; the host DOS reports 5.00

// --- Console character services ---------------------------------------------------------------
// 06h with DL != FFh: one byte to standard output, no Ctrl-Break check.
void DirectConsoleOutput(uint8_t byte);
// 0Ch with 07h: discard the type-ahead, then wait for one key without echo.
uint8_t FlushAndReadKey();

}  // namespace dos
