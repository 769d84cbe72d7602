// PELLUXO: the zero-byte file mover that reads NDOS's listing without header and footer.
#include "mover/run_sequence.h"
#include "platform/dos/process.h"
#include "programs/usage.h"

int main(int argc, char** argv) {
  dos::StartProcess(argc, argv, "ndos.com");
  pell::RunOptions options = pell::OptionsOfTail(dos::CommandTail());
  pell::AnswerUsageRequest(pell::ProgramFacts{"pelluxo", "NDOS"}, options);
  pell::RunProgram(pell::Deliverable{"PELLUXO", pell::ListingDialect::Ndos}, options);
}
