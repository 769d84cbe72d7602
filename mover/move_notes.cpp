#include "mover/move_notes.h"

#include <cstdint>
#include <string>

#include "console/console.h"
#include "failure/ends.h"
#include "failure/error_numbers.h"
#include "platform/dos/delete_handover.h"
#include "platform/dos/files.h"

namespace pell {
namespace {

// A name as the listing spelled it, without the blanks that pad NDOS's name column.
std::string Shown(std::string_view name) {
  return std::string(name.substr(0, name.find_last_not_of(' ') + 1));
}

// A non-empty file of the name here, which the create step would leave as it is.
bool HoldsDataHere(std::string_view name) {
  dos::DosResult<dos::FileLook> here = dos::LookAtFile(name);
  return here && (here.value().attributes & dos::kAttrDirectory) == 0 && here.value().size != 0;
}

// The rules refuse the name in the create step, so the run would end there: the empty files
// made before it stay, and the delete phase never comes.
void TellRunEnds(std::string_view name, ErrorNumber refused) {
  PrintLine("ends the run " + Shown(name) + ": " +
            std::string(PassReasonText(PassReason::RefusedName)));
  PrintLine("The run would end there with \"" + std::string(MessageText(refused)) +
            "\", keeping the empty files");
  PrintLine("made before it, and no source would be deleted.");
}

}  // namespace

std::string_view PassReasonText(PassReason reason) {
  switch (reason) {
    case PassReason::DataHere:
      return "a file with data of that name stands here";
    case PassReason::RefusedName:
      return "the file-name rules refuse the name";
    case PassReason::SourceChanged:
      return "the source is not the empty file listed any more";
    case PassReason::NoCopy:
      return "the copy here is gone or is no file of its own";
    case PassReason::DeleteRefused:
      return "the interpreter did not delete the source";
  }
  return {};
}

void WriteMoveNote(std::string_view name, std::optional<PassReason> kept) {
  if (!kept) {
    PrintNote("moved " + Shown(name));
    return;
  }
  PrintNote("passed over " + Shown(name) + ": " + std::string(PassReasonText(*kept)));
}

void EndDryRun(RunState& state) {
  PrintLine("Dry run: DIR1.LST was made here for the listing and removed, as in a run.");
  PrintLine("Nothing else is created here, and no source is deleted.");
  PrintLine("");
  uint32_t would_move = 0;
  bool files_left = false;
  size_t last = static_cast<size_t>(state.collected_count);
  for (size_t entry = 0; entry < last; ++entry) {
    std::string name = state.name_table[entry].name;
    if (std::optional<ErrorNumber> refused = NameRefusal(name)) {
      TellRunEnds(name, *refused);
      would_move = 0;
      files_left = true;
      break;
    }
    if (HoldsDataHere(name)) {
      PrintLine("passed over " + Shown(name) + ": " +
                std::string(PassReasonText(PassReason::DataHere)));
      files_left = true;
    } else {
      PrintLine("would move  " + Shown(name));
      would_move += 1;
    }
  }
  PrintLine("");
  PrintText(std::string(state.deliverable.program_name) + " would move ");
  PrintCount(would_move);
  PrintLine(" files.");
  PrintLine("The interpreter may still refuse a delete, which no dry run can foresee;");
  PrintLine("such a file would stay in the source.");
  EndRun(files_left ? RunOutcome::FilesLeft : RunOutcome::AllMoved);
}

}  // namespace pell
