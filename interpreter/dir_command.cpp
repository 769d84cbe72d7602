/*
 * Runs DIR for both personalities. RunDir folds the switches into a DirOptions, turns the one word
 * allowed into a search pattern and starts the DOS search, which calls EmitEntry for what it
 * finds. A Listing on RunDir's stack is the state the two share: it carries the options and
 * pattern in, and the totals and flags back. The header has to come out before the first entry
 * line, and RunDir writes it after the search if no entry did; the footer comes last, from the
 * totals gathered on the way.
 */
#include "interpreter/dir_command.h"

#include "interpreter/dos_path.h"
#include "interpreter/find_errors.h"
#include "interpreter/listing_format.h"
#include "interpreter/messages.h"
#include "interpreter/text.h"
#include "platform/dos/directory.h"

namespace interp {
namespace {

std::optional<uint8_t> AttributeOfLetter(char letter) {
  switch (AsciiUpper(letter)) {
    case 'D':
      return dos::kAttrDirectory;
    case 'H':
      return dos::kAttrHidden;
    case 'S':
      return dos::kAttrSystem;
    case 'R':
      return dos::kAttrReadOnly;
    case 'A':
      return dos::kAttrArchive;
    default:
      return std::nullopt;
  }
}

// The letters after "/A" or "/A:", each optionally negated by `-`. False for anything else.
bool ParseAttributeLetters(std::string_view letters, DirOptions& options) {
  // Both masks start at zero and replace the ones in `options`, so `/A` alone shows every entry
  // and a later /A undoes an earlier one: `/AH /A-D` ends with nothing required and directories
  // excluded. A refused letter leaves `options` untouched.
  uint8_t required = 0;
  uint8_t excluded = 0;
  for (size_t i = 0; i < letters.size(); ++i) {
    bool negated = letters[i] == '-';
    // A `-` takes the next letter with it. At the end of the text there is none, so `/AD-` is
    // refused; so is `/A--D`, because `-` is no attribute letter.
    if (negated && ++i == letters.size()) return false;
    std::optional<uint8_t> attribute = AttributeOfLetter(letters[i]);
    if (!attribute) return false;
    (negated ? excluded : required) |= *attribute;
  }
  options.required = required;
  options.excluded = excluded;
  return true;
}

std::string InvalidSwitch(std::string_view switch_text) {
  return std::string(kInvalidSwitchPrefix) + std::string(switch_text);
}

// The directory the header names: the current one as DOS reports it, else the search's
// directory in its full form.
std::string ShownDirectory(std::string_view pattern) {
  std::string_view directory = pattern.substr(0, DirectoryPartLength(pattern));
  if (directory.empty() || IsDriveOnly(directory)) return CurrentDirectoryShown();
  // "SUB\" names the directory SUB; a lone root separator stays.
  bool is_root = directory.size() == 1 || (directory.size() == 3 && directory[1] == ':');
  if (!is_root) directory.remove_suffix(1);
  dos::DosResult<std::string> full = dos::TrueName(directory);
  return full ? full.value() : AsciiUpper(directory);
}

// Empty and wildcard specs are settled without asking DOS, and a failed query counts as no
// directory, so DirPattern then takes the word for a file name: `SUB` becomes `SUB.*` rather than
// `SUB\*.*`.
bool SpecIsDirectory(std::string_view spec) {
  if (spec.empty() || HasWildcard(spec)) return false;
  dos::DosResult<uint8_t> attributes = dos::GetAttributes(spec);
  return attributes && (attributes.value() & dos::kAttrDirectory) != 0;
}

// The drive the header's directory is on; the current one for a network name.
char DriveOf(std::string_view directory) {
  if (directory.size() >= 2 && directory[1] == ':') return directory[0];
  return static_cast<char>('A' + dos::GetCurrentDrive());
}

void EmitHeader(Personality personality, std::string_view pattern, Output& output) {
  std::string directory = ShownDirectory(pattern);
  if (personality == Personality::Ndos) {
    EmitLine(output, NdosVolumeLine(DriveOf(directory)));
    EmitLine(output, NdosDirectoryLine(directory, pattern.substr(DirectoryPartLength(pattern))));
  } else {
    EmitLine(output, PlainVolumeLine(DriveOf(directory)));
    EmitLine(output, PlainDirectoryLine(directory));
  }
  EmitLine(output, "");
}

// One DIR in progress: each entry is written as the search finds it, the header before the
// first, so that a directory of any size costs one line of memory.
struct Listing {
  Personality personality;
  const DirOptions& options;
  // A view of RunDir's own string; like the two references, it must outlive the search.
  std::string_view pattern;
  Output& output;
  bool header_written = false;
  bool any_shown = false;
  ListingTotals totals;
};

void WriteHeaderOnce(Listing& listing) {
  if (listing.header_written) return;
  listing.header_written = true;
  bool header = listing.personality == Personality::Plain || !listing.options.without_header;
  if (header) EmitHeader(listing.personality, listing.pattern, listing.output);
}

void EmitEntry(const dos::FindEntry& entry, void* context) {
  Listing& listing = *static_cast<Listing*>(context);
  WriteHeaderOnce(listing);
  // An entry filtered out here leaves the totals and `any_shown` as they were.
  if (!IsShown(listing.options, entry.attributes)) return;
  listing.any_shown = true;
  bool directory = (entry.attributes & dos::kAttrDirectory) != 0;
  (directory ? listing.totals.directories : listing.totals.files) += 1;
  if (!directory) listing.totals.bytes += entry.size;
  EmitLine(listing.output,
           listing.personality == Personality::Ndos ? NdosEntryLine(entry) : PlainEntryLine(entry));
}

void EmitFooter(Personality personality, const ListingTotals& totals, Output& output) {
  if (personality == Personality::Ndos) {
    EmitLine(output, NdosCountLine(totals));
    EmitLine(output, NdosFreeLine());
  } else {
    EmitLine(output, PlainCountLine(totals));
    EmitLine(output, PlainFreeLine());
  }
}

}  // namespace

std::optional<std::string> ApplyDirSwitch(Personality personality, std::string_view switch_text,
                                          DirOptions& options) {
  // Drops the leading `/`, so the text must hold at least one character: substr(1) of an empty
  // view throws.
  std::string_view body = switch_text.substr(1);
  bool ndos = personality == Personality::Ndos;
  if (ndos && EqualsIgnoringCase(body, "K")) {
    options.without_header = true;
  } else if (ndos && EqualsIgnoringCase(body, "M")) {
    options.without_footer = true;
  } else if (StartsWithIgnoringCase(body, "A")) {
    // K and M must match in full, while A is a prefix whose rest is the letters: `/A:-D` leaves
    // `-D` once the colon is gone.
    std::string_view letters = body.substr(1);
    if (!letters.empty() && letters[0] == ':') letters.remove_prefix(1);
    if (!ParseAttributeLetters(letters, options)) return InvalidSwitch(switch_text);
  } else {
    return InvalidSwitch(switch_text);
  }
  return std::nullopt;
}

// An attribute both required and excluded (`/AD-D`) fits no entry.
bool IsShown(const DirOptions& options, uint8_t attributes) {
  return (attributes & options.required) == options.required &&
         (attributes & options.excluded) == 0;
}

void RunDir(Personality personality, const ParsedCommand& command, Output& output) {
  DirOptions options;
  for (const std::string& switch_text : command.switches) {
    if (std::optional<std::string> error = ApplyDirSwitch(personality, switch_text, options)) {
      return EmitLine(output, *error);
    }
  }
  if (command.words.size() > 1) {
    return EmitLine(output, std::string(kTooManyParametersPrefix) + command.words[1]);
  }
  std::string_view spec = command.words.empty() ? std::string_view() : command.words[0];
  std::string pattern = DirPattern(spec, SpecIsDirectory(spec));
  Listing listing{personality, options, pattern, output, false, false, {}};
  dos::DosResult<void> searched = dos::ForEachMatch(pattern, EmitEntry, &listing);
  // Finding nothing is no refusal: these two codes go on to the header and the not-found message
  // below, while other errors print their own message and end the command without a footer.
  if (!searched && searched.error() != dos::DosError::NoMoreFiles &&
      searched.error() != dos::DosError::FileNotFound) {
    return EmitLine(output, SearchErrorMessage(searched.error()));
  }
  WriteHeaderOnce(listing);
  // Also taken when entries were found but the options filtered them all, so a directory of hidden
  // files alone reports not found after its header.
  if (!listing.any_shown) return EmitLine(output, kFileNotFound);
  bool footer = personality == Personality::Plain || !options.without_footer;
  if (footer) EmitFooter(personality, listing.totals, output);
}

// Drive 0 asks for the current drive. If the directory text is empty or the call fails, the result
// is the root form, such as `D:\`.
std::string CurrentDirectoryShown() {
  const char drive = static_cast<char>('A' + dos::GetCurrentDrive());
  dos::DosResult<std::string> current = dos::GetCurrentDirectory(0);
  return std::string(1, drive) + ":\\" + (current ? current.value() : std::string());
}

}  // namespace interp
