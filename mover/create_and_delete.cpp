#include "mover/create_and_delete.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "failure/ends.h"
#include "failure/error_location.h"
#include "failure/error_numbers.h"
#include "failure/open_files.h"
#include "failure/rules.h"
#include "mover/command_text.h"
#include "mover/file_names.h"
#include "mover/move_notes.h"
#include "platform/dos/delete_handover.h"
#include "platform/dos/devices.h"
#include "platform/dos/directory.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/dos/process.h"
#include "shell/run_command.h"

namespace pell {
namespace {

constexpr uint8_t kOrdinaryFile = 0;
constexpr uint16_t kLowByte = 0x00FF;

// The error location of each DOS call of one create step.
enum CreateCall : uint8_t {
  kCallNameRules = 1, kCallOpen, kCallCreate, kCallCloseCreated, kCallOpenAgain, kCallDeviceInfo,
  kCallRawMode, kCallSeek, kCallClose,
};
enum DeleteCall : uint8_t { kCallLookAtSource = 1, kCallDeleteCommand };

void EnterCreateCall(CreateCall call) { EnterStep(StepLocation(kStepCreatePhase, call)); }

std::optional<std::string> CurrentDirectoryOfDrive(char drive) {
  dos::DosResult<std::string> directory =
      dos::GetCurrentDirectory(static_cast<uint8_t>(drive - 'A' + 1));
  if (!directory) return std::nullopt;
  return std::move(directory).value();
}

std::variant<std::string, ErrorNumber> FullPathOf(std::string_view name) {
  char current_drive = static_cast<char>('A' + dos::GetCurrentDrive());
  return CompleteFileName(name, current_drive, CurrentDirectoryOfDrive);
}

std::string FullPathOrRaise(std::string_view name) {
  EnterCreateCall(kCallNameRules);
  std::variant<std::string, ErrorNumber> path = FullPathOf(name);
  if (ErrorNumber* refused = std::get_if<ErrorNumber>(&path)) RaiseError(*refused);
  return std::get<std::string>(std::move(path));
}

// The handle is released before a refused close is reported, so the report closes nothing twice.
void CloseOrRaise(dos::Handle handle, FileKind kind) {
  dos::DosResult<void> closed = dos::Close(handle);
  NoteFileClosed(handle);
  if (!closed) RaiseRefusedTransfer(kind);
}

// Where the program runs alone on DOS 3.0 or later, a name that create new (5Bh) makes is the
// program's own empty file from the start, and the handle serves: the open before the create and
// the open after it would ask DOS again what it has just answered. Create new never truncates or
// replaces; any refusal (the name taken, a device, a full directory) takes the whole way below,
// so that every outcome and every error is its own.
std::optional<dos::Handle> CreatedAlone(const std::string& path) {
  if (!dos::RunsAlone() || !IsDos3OrLater(dos::GetVersion())) return std::nullopt;
  EnterCreateCall(kCallCreate);
  dos::DosResult<dos::Handle> created = dos::CreateNew(path, kOrdinaryFile);
  if (!created) return std::nullopt;
  return created.value();
}

// The first open and the create: open for writing; a missing file is created (and closed) and
// opened again.
dos::Handle OpenForWriting(const std::string& path) {
  if (std::optional<dos::Handle> created = CreatedAlone(path)) return *created;
  EnterCreateCall(kCallOpen);
  dos::DosResult<dos::Handle> opened = dos::Open(path, dos::OpenAccess::Write);
  if (opened.ok()) return opened.value();
  if (opened.error() != dos::DosError::FileNotFound) {
    RaiseError(FirstOpenErrorNumber(opened.error(), IsSharingOrLockViolation()));
  }
  EnterCreateCall(kCallCreate);
  // Create new file never truncates: a file that another process made since the open above is
  // left as it is and met again by the second open (and passed over when it holds data). DOS
  // before 3.0 only has the create that truncates.
  dos::DosVersion version = dos::GetVersion();
  bool create_new = IsDos3OrLater(version);
  dos::DosResult<dos::Handle> created =
      create_new ? dos::CreateNew(path, kOrdinaryFile) : dos::Create(path, kOrdinaryFile);
  if (created.ok()) {
    NoteFileOpened(created.value());
    EnterCreateCall(kCallCloseCreated);
    CloseOrRaise(created.value(), FileKind::DiskFile);
  } else if (!create_new || created.error() != dos::DosError::FileExists) {
    RaiseError(CreateErrorNumber(created.error(), version, ExtendedErrorCode(version)));
  }
  EnterCreateCall(kCallOpenAgain);
  opened = dos::Open(path, dos::OpenAccess::Write);
  if (!opened) RaiseError(SecondOpenErrorNumber(opened.error(), IsSharingOrLockViolation()));
  return opened.value();
}

// The file is released before a failure of the handle's own services is reported.
[[noreturn]] void ReleaseAndRaise(dos::Handle handle, ErrorNumber number) {
  dos::DosResult<void> closed = dos::Close(handle);
  NoteFileClosed(handle);
  static_cast<void>(closed);
  RaiseError(number);
}

// Worked out before the handle is released: the close would replace what 59h reports.
ErrorNumber RefusedDiskFileNumber() {
  dos::DosVersion version = dos::GetVersion();
  return RefusedTransferNumber(FileKind::DiskFile, version, ExtendedErrorCode(version));
}

// Made in room taken once: a copy of the directory would grow, and move, with the name.
std::string SourcePath(const RunState& state, std::string_view name) {
  std::string path;
  path.reserve(state.target_directory.size() + name.size());
  path.append(state.target_directory);
  path.append(name);
  return path;
}

// The source as the look before its delete sees it: an empty file, no directory, in the very
// directory that was listed, however its path is spelled by now. Anything else (gone, ambiguous,
// written to, or now in another directory) is kept.
std::optional<dos::FileLook> EmptySourceFile(const RunState& state, const std::string& path) {
  dos::DosResult<dos::FileLook> look = dos::LookAtListedFile(path, state.source_identity);
  if (!look || (look.value().attributes & dos::kAttrDirectory) != 0 || look.value().size != 0) {
    return std::nullopt;
  }
  return std::move(look).value();
}

// The copy here must still stand, and be an empty file in its own right: a link, or the source
// itself reached by another route, is no copy, and deleting the source would lose the file.
bool CopyStands(std::string_view name, const dos::FileLook& source) {
  dos::DosResult<dos::FileLook> copy = dos::LookAtFile(name);
  return copy && copy.value().own_file && copy.value().size == 0 &&
         !(copy.value().identity == source.identity);
}

// The source is gone from the listed directory: its name there names nothing. Where the
// directory's text names another directory by now, the look cannot tell, and it is not gone.
bool SourceIsGone(const RunState& state, const std::string& path) {
  return dos::ListedFileIsGone(path, state.source_identity);
}

// Deletes one collected source through the interpreter: nothing once it is gone afterwards, else
// why it was kept.
std::optional<PassReason> DeleteSource(RunState& state, std::string_view name) {
  EnterStep(StepLocation(kStepDeletePhase, kCallLookAtSource));
  std::string path = SourcePath(state, name);
  // The source's look is the one whose file is handed to the interpreter.
  std::optional<dos::FileLook> source = EmptySourceFile(state, path);
  if (!source) return PassReason::SourceChanged;
  if (!CopyStands(name, *source)) return PassReason::NoCopy;
  // A directory that cannot be held as the listing saw it is no longer the listed one.
  if (!dos::PinNextDelete(path)) return PassReason::SourceChanged;
  // The create step refuses every name that cannot be written; this is its last line of defence.
  if (!ComposeDeleteCommandInto(state.composed_command, state.deliverable.dialect,
                                state.target_directory, name)) {
    RaiseError(ErrorNumber::BadFileName);
  }
  EnterStep(StepLocation(kStepDeletePhase, kCallDeleteCommand));
  RunCommand(state.composed_command);
  // A delete the interpreter refused leaves the source, uncounted.
  EnterStep(StepLocation(kStepDeletePhase, kCallLookAtSource));
  if (!SourceIsGone(state, path)) return PassReason::DeleteRefused;
  return std::nullopt;
}

// Whether a name that was not moved still has its file in the source: a file left there. A name
// that no file of the source has (a header line that passed the test, a second entry of one
// name) left nothing. Where the directory's text names another directory by now, the look cannot
// tell, and the file counts as left.
bool SourceStillStands(const RunState& state, std::string_view name) {
  return !SourceIsGone(state, SourcePath(state, name));
}

}  // namespace

std::optional<ErrorNumber> NameRefusal(std::string_view name) {
  std::variant<std::string, ErrorNumber> path = FullPathOf(name);
  if (ErrorNumber* refused = std::get_if<ErrorNumber>(&path)) return *refused;
  return std::nullopt;
}

uint16_t RawModeInfo(uint16_t info) {
  return static_cast<uint16_t>((info | dos::kInfoRawMode) & kLowByte);
}

CreateOutcome CreateEmptyFile(std::string_view name) {
  std::string path = FullPathOrRaise(name);
  dos::Handle handle = OpenForWriting(path);
  NoteFileOpened(handle);

  EnterCreateCall(kCallDeviceInfo);
  dos::DosResult<uint16_t> info = dos::GetDeviceInfo(handle);
  if (!info) ReleaseAndRaise(handle, RefusedDiskFileNumber());
  bool is_device = (info.value() & dos::kInfoIsDevice) != 0;
  if (is_device) {
    EnterCreateCall(kCallRawMode);
    if (!dos::SetDeviceInfo(handle, RawModeInfo(info.value()))) {
      ReleaseAndRaise(handle, ErrorNumber::DeviceIoError);
    }
  } else {
    EnterCreateCall(kCallSeek);
    dos::DosResult<uint32_t> end = dos::Seek(handle, 0, dos::SeekOrigin::End);
    if (!end) ReleaseAndRaise(handle, RefusedDiskFileNumber());
    if (end.value() != 0) {
      // Nothing is written, so closing leaves the file exactly as it was.
      EnterCreateCall(kCallClose);
      CloseOrRaise(handle, FileKind::DiskFile);
      return CreateOutcome::PassedOver;
    }
  }
  EnterCreateCall(kCallClose);
  CloseOrRaise(handle, is_device ? FileKind::Device : FileKind::DiskFile);
  return CreateOutcome::Done;
}

void RunCreatePhase(RunState& state) {
  // The upper bound is taken from the moved count once, when the phase starts.
  size_t last = static_cast<size_t>(state.collected_count);
  for (size_t entry = 0; entry < last; ++entry) {
    std::string name = state.name_table[entry].name;
    // Told before the create step's rules end the run over the name.
    if (IsVerbose(state.options) && NameRefusal(name)) {
      NoteMove(state, name, PassReason::RefusedName);
    }
    bool passed_over = CreateEmptyFile(name) == CreateOutcome::PassedOver;
    if (passed_over) NoteMove(state, name, PassReason::DataHere);
    state.name_table.SetPassedOver(entry, passed_over);
  }
}

void RunDeletePhase(RunState& state) {
  state.files_moved = 0;
  state.files_left = false;
  size_t last = static_cast<size_t>(state.collected_count);
  for (size_t entry = 0; entry < last; ++entry) {
    const NameEntry& named = state.name_table[entry];
    // A name passed over was told so in the create phase.
    std::optional<PassReason> kept = PassReason::DataHere;
    if (!named.passed_over) {
      kept = DeleteSource(state, named.name);
      NoteMove(state, named.name, kept);
    }
    // A refused delete was just seen to leave its source; the other reasons look again.
    if (!kept) {
      state.files_moved += 1;
    } else if (*kept == PassReason::DeleteRefused || SourceStillStands(state, named.name)) {
      state.files_left = true;
    }
  }
}

}  // namespace pell
