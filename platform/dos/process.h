// The program's own process: its start, its command tail and its end.
#pragma once

#include <cstdint>
#include <string_view>

namespace dos {

// Sets the process up as DOS would have: called first thing in main. Afterwards the command tail
// and the environment block are the process's own, as DOS handed them over. A back-end that
// builds them itself (the host DOS) makes them from `argc`, `argv` and its own environment, and
// names `shipped_interpreter` (a file name such as "command.com") when no COMSPEC is set.
void StartProcess(int argc, char** argv, std::string_view shipped_interpreter);

// The PSP's command tail from offset 81h: the tail's bytes followed by its carriage return.
std::string_view CommandTail();

// Whether no second process can change the disk while the program runs: true on DOS, which runs
// one program at a time (under a multitasker it is not guarded), false on the host DOS. Where it
// is true, what the program has just made stays as it made it until its next call.
bool RunsAlone();

// 4Ch: end the process with a return code. 20h: DOS's old terminate, return code 0.
[[noreturn]] void Terminate(uint8_t return_code);
[[noreturn]] void TerminateOld();

}  // namespace dos
