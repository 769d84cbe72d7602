// The stand-in command interpreter. It is a DOS program like the ones that start it: it sees its
// command tail and environment through the host DOS, and ends with return code 0, as
// COMMAND.COM does whatever its command met.
#include "interpreter/personality.h"
#include "interpreter/session.h"
#include "platform/dos/process.h"

int main(int argc, char** argv) {
  interp::Personality personality = interp::PersonalityForProgramName(argc > 0 ? argv[0] : "");
  dos::StartProcess(argc, argv, interp::InstalledName(personality));
  interp::RunTail(personality, dos::CommandTail(), dos::EnvironmentBlock());
  dos::Terminate(0);
}
