// Load and execute a program (4B00h), the file control blocks its parameter block carries, and
// how the child ended (4Dh).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos_types.h"

namespace dos {

// A file control block as the filename parser (29h) fills it.
struct Fcb {
  uint8_t drive = 0;  // 0 = default, 1 = A:
  std::array<char, 11> name{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};
// 29h: parse a file name from the start of `text` into an FCB; returns how many bytes it used.
size_t ParseFilename(std::string_view text, Fcb& fcb);

// The parameter block of 4B00h.
struct ExecParameters {
  uint16_t environment_segment = 0;  // 0: the child gets a copy of the program's environment
  std::string_view command_tail;     // count byte, the characters, carriage return
  Fcb fcb1;
  Fcb fcb2;
};

// 4B00h: load and execute `program` (a DOS path) and wait for it to end. Not found: FileNotFound
// (PathNotFound when a directory on the way is missing); not executable: AccessDenied; the child
// does not fit in free memory: NotEnoughMemory. The child gets the command tail's characters,
// the environment, the current directory and the standard handles; SIGINT is the child's while it
// runs.
DosResult<void> Exec(std::string_view program, const ExecParameters& parameters);

// 4Dh: how the last child ended. AH, its termination type: a normal end, Ctrl-C, a critical
// error's abort (on the host DOS any signal but SIGINT), or terminate and stay resident; AL, its
// return code.
enum class TerminationType : uint8_t { Normal = 0, CtrlC = 1, CriticalError = 2, Resident = 3 };
struct ChildEnd {
  TerminationType type = TerminationType::Normal;
  uint8_t return_code = 0;
};
ChildEnd GetChildReturnCode();

}  // namespace dos
