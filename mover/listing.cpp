#include "mover/listing.h"

#include <variant>
#include <vector>

#include "failure/ends.h"
#include "failure/error_location.h"
#include "failure/error_numbers.h"
#include "failure/open_files.h"
#include "failure/rules.h"
#include "failure/string_space.h"
#include "mover/command_text.h"
#include "platform/dos/directory.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/search.h"
#include "shell/run_command.h"

namespace pell {
namespace {

constexpr std::string_view kZeroSize = "  0";
constexpr size_t kPlainSizeColumn = 20;
constexpr size_t kNdosSizeColumn = 19;
constexpr size_t kPlainNameColumns = 8;
constexpr size_t kPlainExtensionColumn = 10;
constexpr size_t kExtensionColumns = 3;
constexpr size_t kNdosNameColumns = 12;

// Columns are numbered from 1; past the end of the line there is nothing.
std::string_view Columns(std::string_view line, size_t first, size_t count) {
  if (first > line.size()) return {};
  return line.substr(first - 1, count);
}

bool ListingFileExists() {
  dos::DosResult<std::vector<dos::FindEntry>> found = dos::FindMatches(kListingFile);
  return found.ok() && !found.value().empty();
}

constexpr uint8_t kOrdinaryFile = 0;
constexpr std::string_view kCurrentDirectory = ".\\";

// Whether the source, looked at through its own path, holds the file just made here. A view of
// the current directory through FUSE, an overlay or a network file system has numbers of its
// own, so equal identities are only the quick answer; a file that appears through both paths is
// the sure one. The file has a name that DOS made up and is removed again at once, by every
// end of the run as well: nothing of it stays.
std::variant<bool, ErrorNumber> SourceHoldsAFileMadeHere(std::string_view target_directory) {
  dos::DosVersion version = dos::GetVersion();
  dos::DosResult<dos::UniqueFile> made = dos::CreateUnique(kCurrentDirectory, kOrdinaryFile);
  if (!made) return CreateErrorNumber(made.error(), version, ExtendedErrorCode(version));
  const std::string& path = made->path;
  NoteFileOpened(made->handle);
  NoteFileMade(path);
  dos::DosResult<void> closed = dos::Close(made->handle);
  NoteFileClosed(made->handle);
  std::string through_source(target_directory);
  through_source.append(path.substr(path.find_last_of('\\') + 1));
  dos::DosResult<std::vector<dos::FindEntry>> seen = dos::FindMatches(through_source);
  bool same = seen.ok() && seen.value().size() == 1;
  RemoveFileMade(path);
  if (!closed) {
    return RefusedTransferNumber(FileKind::DiskFile, version, ExtendedErrorCode(version));
  }
  return same;
}

// The claim: DIR1.LST is made here, empty, before the listing command, so that a second run in
// this directory meets a file that already exists instead of reading this run's listing. Every
// end removes it while it is still the file made here. DOS before 3.0 has only the create that
// truncates; there the guard has just seen that no DIR1.LST stands here.
void ClaimListingFile() {
  dos::DosVersion version = dos::GetVersion();
  bool create_new = IsDos3OrLater(version);
  dos::DosResult<dos::Handle> claimed = create_new ? dos::CreateNew(kListingFile, kOrdinaryFile)
                                                   : dos::Create(kListingFile, kOrdinaryFile);
  if (!claimed) {
    if (claimed.error() == dos::DosError::FileExists) RaiseError(ErrorNumber::FileAlreadyExists);
    RaiseError(CreateErrorNumber(claimed.error(), version, ExtendedErrorCode(version)));
  }
  NoteFileOpened(claimed.value());
  NoteFileMade(kListingFile);
  dos::DosResult<void> closed = dos::Close(claimed.value());
  NoteFileClosed(claimed.value());
  if (!closed) RaiseRefusedTransfer(FileKind::DiskFile);
}

// The listing is whole only when the interpreter that wrote it ran to its own end: one broken
// off by Ctrl-C or ended after a critical error (on the host, by any signal) may have written
// part of it, and left it there.
bool InterpreterRanToItsEnd() {
  return dos::GetChildReturnCode().type == dos::TerminationType::Normal;
}

// The zero-byte files of the source as the program's own search sees them, with the attributes
// the listing command asks for: no directory, hidden or system entry.
size_t ZeroByteFilesInSource(std::string_view target_directory) {
  constexpr uint8_t kNotListed =
      dos::kAttrDirectory | dos::kAttrHidden | dos::kAttrSystem | dos::kAttrVolume;
  std::string pattern(target_directory);
  pattern.append("*.*");
  size_t count = 0;
  (void)dos::ForEachMatch(
      pattern,
      [](const dos::FindEntry& entry, void* context) {
        if ((entry.attributes & kNotListed) == 0 && entry.size == 0) {
          ++*static_cast<size_t*>(context);
        }
      },
      &count);
  return count;
}

// The error location of each DOS call of the listing steps.
enum ListingCall : uint8_t { kCallGuards = 1, kCallListingCommand };
enum CollectCall : uint8_t { kCallOpenListing = 1, kCallReadListing, kCallCloseListing };
enum RemoveListingCall : uint8_t { kCallRemoveCommand = 1 };

}  // namespace

bool PassesZeroSizeTest(ListingDialect dialect, std::string_view line) {
  size_t column = dialect == ListingDialect::Plain ? kPlainSizeColumn : kNdosSizeColumn;
  return Columns(line, column, kZeroSize.size()) == kZeroSize;
}

std::string NameFromLine(ListingDialect dialect, std::string_view line) {
  if (dialect == ListingDialect::Ndos) return std::string(Columns(line, 1, kNdosNameColumns));
  std::string name;
  name.reserve(kPlainNameColumns + 1 + kExtensionColumns);
  // The blanks are left out: the characters between them are taken a run at a time.
  std::string_view stem = Columns(line, 1, kPlainNameColumns);
  size_t run = 0;
  for (size_t i = 0; i < stem.size(); ++i) {
    if (stem[i] != ' ') continue;
    if (i > run) name.append(stem.data() + run, i - run);
    run = i + 1;
  }
  name.append(stem.data() + run, stem.size() - run);
  name.push_back('.');
  name.append(Columns(line, kPlainExtensionColumn, kExtensionColumns));
  return name;
}

std::optional<ErrorNumber> RunListingGuards(RunState& state) {
  // Every file is created through the current directory's DOS form; one that names another
  // directory, or none, would put the files where nobody asked for them.
  if (!dos::GetCurrentDirectory(0)) return ErrorNumber::PathNotFound;
  // A source that is missing, or a file, would list nothing and pass for an empty directory.
  dos::DosResult<dos::FileIdentity> source = dos::DirectoryIdentity(state.target_directory);
  if (!source) return ErrorNumber::PathNotFound;
  dos::DosResult<dos::FileIdentity> here = dos::DirectoryIdentity(".");
  if (!here) return ErrorNumber::PathNotFound;
  // The create step would find every file already in place and the delete phase would then
  // remove it: the run would destroy what it was meant to move. Compared as directories, not
  // as spellings, so that a link or a second mount of the same directory is seen through.
  if (source.value() == here.value()) return ErrorNumber::SourceIsCurrentDirectory;
  // DOS before 3.0 cannot make up a name: the identity is the whole answer there.
  if (IsDos3OrLater(dos::GetVersion())) {
    std::variant<bool, ErrorNumber> seen = SourceHoldsAFileMadeHere(state.target_directory);
    if (ErrorNumber* refused = std::get_if<ErrorNumber>(&seen)) return *refused;
    if (std::get<bool>(seen)) return ErrorNumber::SourceIsCurrentDirectory;
  }
  if (ListingFileExists()) return ErrorNumber::FileAlreadyExists;
  state.source_identity = source.value();
  return std::nullopt;
}

void RunListingCommand(RunState& state) {
  EnterStep(StepLocation(kStepListing, kCallGuards));
  // A target the dialect's interpreter cannot be handed literally is refused first.
  std::optional<std::string> command =
      ComposeListingCommand(state.deliverable.dialect, state.target_directory);
  if (!command) RaiseError(ErrorNumber::BadFileName);
  // A command too long for the interpreter is refused by the call itself before anything else is
  // looked at, whatever the directory it names (which DOS may not even be able to look up).
  bool fits = command->size() <= kMaxCommandText;
  if (std::optional<ErrorNumber> refused = fits ? RunListingGuards(state) : std::nullopt) {
    RaiseError(*refused);
  }
  if (fits) ClaimListingFile();
  state.composed_command = std::move(*command);
  EnterStep(StepLocation(kStepListing, kCallListingCommand));
  RunCommand(state.composed_command);
}

void CollectZeroByteNames(RunState& state) {
  EnterStep(StepLocation(kStepCollect, kCallOpenListing));
  // A listing that is not whole ends the run as one that could not be written at all.
  if (!InterpreterRanToItsEnd()) RaiseError(ErrorNumber::FileNotFound);
  // The source's own count is taken before the names are: the search's memory is given back
  // before the NameTable grows, so a run never needs room for both at once.
  size_t in_source = ZeroByteFilesInSource(state.target_directory);
  dos::DosResult<dos::Handle> opened = dos::Open(kListingFile, dos::OpenAccess::Read);
  if (!opened) RaiseError(ListingOpenErrorNumber(opened.error(), IsSharingOrLockViolation()));
  dos::Handle handle = opened.value();
  NoteFileOpened(handle);

  state.collected_count = 0;
  state.name_table.clear();
  auto refill = [handle](char* bytes, uint16_t count) -> size_t {
    EnterStep(StepLocation(kStepCollect, kCallReadListing));
    dos::DosResult<uint16_t> read = dos::Read(handle, bytes, count);
    if (!read) RaiseRefusedTransfer(FileKind::DiskFile);
    return read.value();
  };
  ListingBuffer buffer;
  while (PeekListingByte(buffer, refill)) {
    if (!ReadListingLine(buffer, refill, state.last_listing_line)) {
      CheckStringLength(state.last_listing_line.size() + 1);
    }
    if (!PassesZeroSizeTest(state.deliverable.dialect, state.last_listing_line)) continue;
    state.collected_count += 1;
    std::string name = NameFromLine(state.deliverable.dialect, state.last_listing_line);
    ChargeStringSpace(name.size());
    state.name_table.push_back(NameEntry{std::move(name)});
  }

  EnterStep(StepLocation(kStepCollect, kCallCloseListing));
  dos::DosResult<void> closed = dos::Close(handle);
  NoteFileClosed(handle);
  if (!closed) RaiseRefusedTransfer(FileKind::DiskFile);

  // The cross-check: the source holds more zero-byte files than the listing gave names when the
  // interpreter refused the command, wrote nothing into the claimed file, stopped part way, or
  // speaks the other dialect. Header and footer lines that pass the test only make the count
  // larger, never smaller. Reported where the open is, as a listing that was never written.
  EnterStep(StepLocation(kStepCollect, kCallOpenListing));
  if (in_source > static_cast<size_t>(state.collected_count)) RaiseError(ErrorNumber::FileNotFound);
}

void RemoveListingFile(RunState& state) {
  EnterStep(StepLocation(kStepRemoveListing, kCallRemoveCommand));
  state.composed_command = RemoveListingCommand();
  RunCommand(state.composed_command);
  // What the interpreter did not delete of the claimed file goes now; a DIR1.LST that another
  // run has made since is not this run's.
  RemoveFileMade(kListingFile);
}

}  // namespace pell
