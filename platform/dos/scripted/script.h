// A scripted DOS: answers that a healthy Linux never gives (critical errors, refused closes,
// memory answers, old versions), put in front of the host DOS for tests.
//
// Test programs bind the DOS interface to bind_scripted.cpp: each service it can answer asks
// Intercept first, and a rule that fits supplies the answer instead of the host; every other
// call goes on to the host DOS (host/services.h). In-process tests add rules directly; a
// program started by a test reads them from the environment variable PELL_SCRIPTED_DOS (see
// LoadRules), and passes them on to the command interpreters it starts, which inherit the
// environment.
//
// Only test programs have a scripted DOS (the library pell_dos_scripted): the shipped programs
// bind the interface to the host directly (bind_host.cpp), where nothing is ever intercepted and
// the variable is never read, so that no environment can make a user's run fail on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_types.h"
#include "platform/dos/machine.h"

namespace dos::script {

enum class Service : uint8_t {
  Open,
  Create,
  Read,
  Write,
  Close,
  Seek,
  Delete,
  GetAttributes,
  GetDeviceInfo,
  SetDeviceInfo,
  FindMatches,
  CurrentDirectory,
  TrueName,
  ResetDisk,
  Exec,
  Resize,
  Allocate,
  Free,
  CreateNew,
  DirectoryIdentity,
  BulkStorage,  // any error: the storage cannot grow, as when DOS has no memory left
  LookAtFile,   // both looks before a delete
  ChildEnd,     // 4Dh after the child ran: the answer's number is the termination type (AH)
  CreateUnique,
};

struct Answer {
  DosError error = DosError::None;  // the carry-flag answer; None with a critical error: Fail's 53h
  uint16_t extended = 0;            // what 59h reports afterwards; 0: the error's own number
  std::optional<CriticalError> critical;  // entered through vector 24h before the call answers
  uint16_t paragraphs = 0;          // memory services: the largest size available
};

struct Rule {
  Service service = Service::Open;
  std::string path_contains;  // only calls whose path holds this text (any case); empty: all
  unsigned occurrence = 0;    // the n-th fitting call only (1 = first); 0: every fitting call
  bool and_after = false;     // with occurrence: that call and every one after it
  Answer answer;
};

void Reset();
void AddRule(Rule rule);
// Rules in text form, ';' between them:
//   SERVICE[@TEXT][#N[+]]=ITEM,ITEM,...     version=M.mm
// SERVICE is the lower-case Service name ("open", "create", "exec", "resize", ...), ITEM is a
// DOS error number in decimal, x=HH (extended error, hex), crit=HH (critical error code, hex),
// notdisk, write, attr=HHHH (device attribute word, hex) or para=N.
// Returns false, and adds nothing, when the text does not parse.
bool LoadRules(std::string_view text);
// At a program's start: the rules of PELL_SCRIPTED_DOS, if the variable is set and parses.
void LoadRulesFromEnvironment();

// The answer of the first rule that fits this call, counting the call for every rule of the service.
std::optional<Answer> Intercept(Service service, std::string_view path = {});
// Carries out a scripted answer: enters the critical-error handler when the answer has one,
// records the extended error, and returns the DOS error the call gives back (None when the
// handler said Ignore).
DosError Apply(const Answer& answer);

void SetVersion(DosVersion version);
std::optional<DosVersion> ScriptedVersion();

// In-process tests: what Terminate does instead of ending the process (the hook may throw), and
// where writes to standard output go instead of the host's.
using TerminateHook = void (*)(uint8_t return_code);
void SetTerminateHook(TerminateHook hook);
TerminateHook CurrentTerminateHook();
void CaptureStandardOutput(std::string* sink);
std::string* CapturedStandardOutput();
// In-process tests: the device information reported for a standard handle (0, 1, 2).
void SetStandardHandleInfo(Handle handle, std::optional<uint16_t> info);
std::optional<uint16_t> StandardHandleInfo(Handle handle);

}  // namespace dos::script
