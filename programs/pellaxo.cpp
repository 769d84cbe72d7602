// PELLAXO: the zero-byte file mover that reads the plain DOS listing.
#include "mover/run_sequence.h"
#include "platform/dos/process.h"
#include "programs/usage.h"

int main(int argc, char** argv) {
  dos::StartProcess(argc, argv, "command.com");
  pell::RunOptions options = pell::OptionsOfTail(dos::CommandTail());
  pell::AnswerUsageRequest(pell::ProgramFacts{"pellaxo", "COMMAND.COM"}, options);
  pell::RunProgram(pell::Deliverable{"PELLAXO", pell::ListingDialect::Plain}, options);
}
