#include "mover/listing.h"

#include <vector>

#include "failure/failure.h"
#include "mover/command_text.h"
#include "platform/dos/files.h"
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

}  // namespace

bool PassesZeroSizeTest(ListingDialect dialect, std::string_view line) {
  size_t column = dialect == ListingDialect::Plain ? kPlainSizeColumn : kNdosSizeColumn;
  return Columns(line, column, kZeroSize.size()) == kZeroSize;
}

std::string NameFromLine(ListingDialect dialect, std::string_view line) {
  if (dialect == ListingDialect::Ndos) return std::string(Columns(line, 1, kNdosNameColumns));
  std::string name;
  name.reserve(kPlainNameColumns + 1 + kExtensionColumns);
  for (char c : Columns(line, 1, kPlainNameColumns)) {
    if (c != ' ') name.push_back(c);
  }
  name.push_back('.');
  name.append(Columns(line, kPlainExtensionColumn, kExtensionColumns));
  return name;
}

std::optional<ErrorNumber> ListingGuardError(RunState& state) {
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
  if (ListingFileExists()) return ErrorNumber::FileAlreadyExists;
  state.source_identity = source.value();
  return std::nullopt;
}

void RunListingCommand(RunState& state) {
  EnterStep(StepLocation(kStepListing, 1));
  // A target the dialect's interpreter cannot be handed literally is refused first.
  std::optional<std::string> command =
      ComposeListingCommand(state.deliverable.dialect, state.target_directory);
  if (!command) RaiseError(ErrorNumber::BadFileName);
  // A command too long for the interpreter is refused by the call itself before anything else is
  // looked at, whatever the directory it names (which DOS may not even be able to look up).
  bool fits = command->size() <= kMaxCommandText;
  if (std::optional<ErrorNumber> refused = fits ? ListingGuardError(state) : std::nullopt) {
    RaiseError(*refused);
  }
  state.command_text = std::move(*command);
  EnterStep(StepLocation(kStepListing, 2));
  RunCommand(state.command_text);
}

void CollectZeroByteNames(RunState& state) {
  EnterStep(StepLocation(kStepCollect, 1));
  dos::DosResult<dos::Handle> opened = dos::Open(kListingFile, dos::OpenAccess::Read);
  if (!opened) RaiseError(ListingOpenErrorNumber(opened.error(), IsSharingOrLockViolation()));
  dos::Handle handle = opened.value();
  NoteFileOpened(handle);

  state.moved_count = 0;
  state.name_table.clear();
  auto refill = [handle](char* bytes, uint16_t count) -> size_t {
    EnterStep(StepLocation(kStepCollect, 2));
    dos::DosResult<uint16_t> read = dos::Read(handle, bytes, count);
    if (!read) RaiseRefusedTransfer(FileKind::DiskFile);
    return read.value();
  };
  ListingBuffer buffer;
  while (PeekListingByte(buffer, refill)) {
    if (!ReadListingLine(buffer, refill, state.listing_line)) {
      CheckStringLength(state.listing_line.size() + 1);
    }
    if (!PassesZeroSizeTest(state.deliverable.dialect, state.listing_line)) continue;
    state.moved_count += 1;
    std::string name = NameFromLine(state.deliverable.dialect, state.listing_line);
    ChargeStringSpace(name.size());
    state.name_table.push_back(NameEntry{std::move(name)});
  }

  EnterStep(StepLocation(kStepCollect, 3));
  dos::DosResult<void> closed = dos::Close(handle);
  NoteFileClosed(handle);
  if (!closed) RaiseRefusedTransfer(FileKind::DiskFile);
}

void RemoveListingFile(RunState& state) {
  EnterStep(StepLocation(kStepRemoveListing, 1));
  state.command_text = RemoveListingCommand();
  RunCommand(state.command_text);
}

}  // namespace pell
