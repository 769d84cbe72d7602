// Inside the host DOS only: the pieces of the process, memory and machine services that are
// worked out from host facts, kept apart so that they can be checked on their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/machine.h"

namespace dos::host {

// --- Command tail and environment ---------------------------------------------------------------

inline constexpr size_t kMaxCommandTail = 127;  // the PSP has 127 bytes before the carriage return
inline constexpr char kTailEnd = '\r';

// The PSP's tail for these arguments (argv[1] onwards): a blank, the arguments joined by single
// blanks, at most 127 bytes, then the carriage return; only the carriage return without any.
std::string BuildCommandTail(int argc, const char* const* argv);

// Whether the DOS form of the program's host directory names that directory again.
enum class ProgramDirectory : uint8_t { MapsBack, Unreachable };
ProgramDirectory ReachOfDirectory(const std::string& host_directory);

// The environment block of the host entries (a null-ended array, as `environ`), in their order.
// Without an entry beginning with exactly "COMSPEC=", one naming `interpreter` in the host
// directory `executable_directory` is appended, as a DOS path; an empty directory appends none.
// A directory that does not map back gets an empty COMSPEC, which names no file at all.
std::string BuildEnvironmentBlock(const char* const* entries, std::string_view executable_directory,
                                  std::string_view interpreter,
                                  ProgramDirectory reach = ProgramDirectory::MapsBack);
// Whether the host entries hold one beginning with exactly "COMSPEC=".
bool HasComspecEntry(const char* const* entries);
// The entries of a block, without their NULs, up to the empty entry that ends it.
std::vector<std::string> EnvironmentEntries(std::string_view block);
void SetEnvironmentBlock(std::string block);
// The real host directory of the running executable; empty when the host does not say.
std::string RunningExecutableDirectory();
// The real host directory that `relative` (such as "../../share/doc/pellaxo") names from the
// running executable's directory; empty when it names no directory.
std::string DirectoryFromExecutable(std::string_view relative);

// --- Memory -------------------------------------------------------------------------------------

// What a child started by EXEC takes of the arena.
inline constexpr uint16_t kChildParagraphs = 0x0800;
// The largest block that DOS could give out now.
uint16_t LargestFreeParagraphs();
// The arena as DOS leaves it when the program starts (tests begin from it).
void ResetArena();

// --- Machine ------------------------------------------------------------------------------------

// The vectors, handlers, mask, Ctrl-Break flag and low memory as at the program's start.
void ResetMachine();
// The program handler that a vector holds, or nullptr when it holds something else. Safe to call
// in a signal handler.
TrapHandler TrapHandlerInVector(uint8_t number);

// --- Signals ------------------------------------------------------------------------------------

// SIGFPE enters the divide-error vector's handler. Installed once, when the program's first trap
// handler gets its address: until then no vector can hold one, and the host's default action is
// all the handler would take.
void InstallSignalHandling();
// Whether this process has given `signal_number` a handler of its own (this layer's or the
// screen's), which a child started by vfork must not run before it becomes its program.
bool CatchesSignal(int signal_number);
// Whether SIGTERM or SIGHUP has the handler that removes the program's own files at such an end.
bool CatchesEndSignal(int signal_number);
// The SIGINT disposition that goes with Ctrl-Break checking.
void ApplyBreakChecking(bool on);

}  // namespace dos::host
