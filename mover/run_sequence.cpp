/*
 * Runs the job in one fixed order: read the source directory, list it, collect the empty files'
 * names, create them here, delete the originals, report. The steps share their results through one
 * RunState, and the run finishes in EndRun.
 */
#include "mover/run_sequence.h"

#include <string>

#include "console/console.h"
#include "failure/ends.h"
#include "failure/error_location.h"
#include "failure/start_checks.h"
#include "mover/create_and_delete.h"
#include "mover/listing.h"
#include "mover/move_notes.h"
#include "mover/target_directory.h"

namespace pell {

void RunSequence(RunState& state) {
  EnterStep(StepLocation(kStepReadTarget));
  state.target_directory = ReadTargetDirectory(state.options.tail_taken);
  PrintLine("0-Byte file mover for systems using NDOS.");
  PrintLine("");
  PrintText("Building list of all files in ");
  PrintLine(state.target_directory);
  PrintLine("");
  RunListingCommand(state);
  PrintLine("FINDING 0-Byte Files.  This may take a while.");
  PrintLine("");
  CollectZeroByteNames(state);
  // Removed ahead of the dry-run branch, so that a dry run leaves no listing behind either.
  RemoveListingFile(state);
  if (IsDryRun(state.options)) EndDryRun(state);
  PrintLine("Moving 0-Byte files.");
  PrintLine("");
  // All creating comes before the delete phase: a run that ends between the two still has its
  // sources.
  RunCreatePhase(state);
  PrintLine("Deleting old 0-byte files'");
  PrintLine("");
  RunDeletePhase(state);
  PrintLine("");
  PrintLine("All Done!!!");
  PrintText(std::string(state.deliverable.program_name) + " has moved ");
  PrintCount(state.files_moved);
  PrintLine(" files.");
  PrintLine("Thanks for using a tolvane product");
  EnterStep(StepLocation(kStepEnd));
  // The flag decides, not the count: 4 moved and 1 left in the source is FilesLeft.
  EndRun(state.files_left ? RunOutcome::FilesLeft : RunOutcome::AllMoved);
}

void RunProgram(Deliverable deliverable, RunOptions options) {
  SetModuleName(deliverable.program_name);
  RunStartChecks();
  // The run state lives for the whole process: EndRun never returns here.
  static RunState state;
  // Set before RunSequence, whose first step already reads options.tail_taken.
  state.deliverable = deliverable;
  state.options = options;
  RunSequence(state);
}

}  // namespace pell
