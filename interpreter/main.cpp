// The stand-in command interpreter. It is a DOS program like the ones that start it: it sees its
// command tail and environment through the host DOS, and ends with return code 0, as
// COMMAND.COM does whatever its command met.
#include "interpreter/personality.h"
#include "interpreter/session.h"
#include "platform/dos/environment.h"
#include "platform/dos/process.h"

int main(int argc, char** argv) {
#ifdef PELL_FIXED_PERSONALITY
  // A build for DOS is one personality: a DOS before 3.0 does not tell a program its name.
  constexpr interp::Personality personality = interp::Personality::PELL_FIXED_PERSONALITY;
#else
  interp::Personality personality = interp::PersonalityForProgramName(argc > 0 ? argv[0] : "");
#endif
  dos::StartProcess(argc, argv, interp::InstalledName(personality));
  interp::RunTail(personality, dos::CommandTail(), dos::EnvironmentBlock);
  dos::Terminate(0);
}
