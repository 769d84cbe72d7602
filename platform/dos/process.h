// The program's own process: its start, command tail, environment block, EXEC and its end.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_types.h"

namespace dos {

// Sets the process up as DOS would have: called first thing in main. Afterwards the command tail
// and the environment block are the process's own, as DOS handed them over. A back-end that
// builds them itself (the host DOS) makes them from `argc`, `argv` and its own environment, and
// names `shipped_interpreter` (a file name such as "command.com") when no COMSPEC is set.
void StartProcess(int argc, char** argv, std::string_view shipped_interpreter);

// The host ends a program on SIGTERM and SIGHUP, which DOS does not know. The files that every
// other end of the program removes (`path`, a DOS path, while it is still the file it is now) go
// with such an end as well; Forget takes one off again. Nothing on real DOS.
void RemoveWhenEndedBySignal(std::string_view path);
void ForgetRemovalAtSignal(std::string_view path);

// The PSP's command tail from offset 81h: the tail's bytes followed by its carriage return.
std::string_view CommandTail();

// The environment block: entries "NAME=value", each ended by a NUL, then one more NUL.
std::string_view EnvironmentBlock();
// The first entry of the environment block that begins with `start` (as "COMSPEC="), without
// its NUL, and the block's length in bytes with the NUL that ends it: looked up where the block
// is, so that a program that needs no more of it never holds a copy (on DOS a block of up to
// 32 KiB beside the data).
std::optional<std::string> EnvironmentEntry(std::string_view start);
size_t EnvironmentLength();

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

// Before the delete command of one file: hands the next EXEC the entry that LookAtListedFile has
// just seen at `path`, so that our command interpreter, given `DEL path`, deletes that very entry
// in that very directory or nothing at all, whatever becomes of the directories on the way
// meanwhile. The command text and the environment block stay as they are, and a foreign
// interpreter is handed nothing it would see. PathNotFound when the last look was not at `path`,
// or its directory cannot be held as it was seen. DOS itself: nothing to hand over.
DosResult<void> PinNextDelete(std::string_view path);

// A place in the program's own code, as DOS would name it: the code segment DOS loaded the
// program into and the offset that `return_address` (a return address within the program) has
// in it. Nothing outside DOS, where neither number means anything.
struct CodeAddress {
  uint16_t segment = 0;
  uint16_t offset = 0;
};
std::optional<CodeAddress> CodeAddressOf(const void* return_address);
// The step's own call. The marker call that names a step (its frame `marker_frame`, the frame
// address of the function it called) is followed by the call that carries the step out, made
// from the same function: on DOS every service call after the marker notes the return address
// of the step function's call that is under way, and StepCallAddress answers the last one noted
// since the marker (nothing before the first). Nothing outside DOS.
void WatchStepCall(const void* marker_frame);
std::optional<CodeAddress> StepCallAddress();

// 4Dh: how the last child ended. AH, its termination type: a normal end, Ctrl-C, a critical
// error's abort (on the host DOS any signal but SIGINT), or terminate and stay resident; AL, its
// return code.
enum class TerminationType : uint8_t { Normal = 0, CtrlC = 1, CriticalError = 2, Resident = 3 };
struct ChildEnd {
  TerminationType type = TerminationType::Normal;
  uint8_t return_code = 0;
};
ChildEnd GetChildReturnCode();

// 4Ch: end the process with a return code. 20h: DOS's old terminate, return code 0.
[[noreturn]] void Terminate(uint8_t return_code);
[[noreturn]] void TerminateOld();

}  // namespace dos
