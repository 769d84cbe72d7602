#include "mover/command_text.h"

namespace pell {
namespace {

constexpr char kNdosEscape = '\x18';  // Ctrl-X: the next character is literal
constexpr char kQuote = '"';
constexpr char kSwitchCharacter = '/';
constexpr std::string_view kDeleteVerb = "DEL ";
// Every file of the directory but directories, hidden and system files; NDOS without its header
// and footer. The redirection into the listing file follows.
constexpr std::string_view kPlainSwitches = "*.* /A:-D-H-S";
constexpr std::string_view kNdosSwitches = "*.* /A:-D-H-S /K /M";

// Separators and redirections: both interpreters end a word or act at these.
bool IsSharedSpecial(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=' || c == '<' || c == '>' ||
         c == '|';
}

// NDOS also acts on quotes, backquote runs, its command separator, variables and its escape.
bool IsNdosSpecial(char c) {
  return IsSharedSpecial(c) || c == kQuote || c == '`' || c == '^' || c == '%' ||
         c == kNdosEscape;
}

// Each escaped piece of a word is appended to `out`, whose room is taken beforehand, the
// characters between two escapes at once; only a piece that starts the word has its first
// character looked at as a switch (a word that starts with `/` would be one). False (with `out`
// half written) when the plain interpreter meets a quote.
bool AppendEscaped(std::string& out, ListingDialect dialect, std::string_view piece,
                   bool starts_word) {
  const bool ndos = dialect == ListingDialect::Ndos;
  size_t run = 0;  // the first character not appended yet
  for (size_t i = 0; i < piece.size(); ++i) {
    char c = piece[i];
    // Letters, digits and a plain path's own characters act on no interpreter: most characters
    // of a path, told by a few range tests before the lists.
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= ':') || c == '\\' || c == '.') continue;
    if (!ndos && c == kQuote) return false;
    const bool special = ndos ? IsNdosSpecial(c) : IsSharedSpecial(c);
    if (!special && !(starts_word && i == 0 && c == kSwitchCharacter)) continue;
    out.append(piece.data() + run, i - run);
    if (ndos) {
      out.push_back(kNdosEscape);
      run = i;  // the character itself follows its escape
    } else {
      const char quoted[] = {kQuote, c, kQuote};
      out.append(quoted, sizeof quoted);
      run = i + 1;
    }
  }
  out.append(piece.data() + run, piece.size() - run);
  return true;
}

std::string_view ListingSwitches(ListingDialect dialect) {
  return dialect == ListingDialect::Plain ? kPlainSwitches : kNdosSwitches;
}

}  // namespace

std::optional<std::string> EscapeWord(ListingDialect dialect, std::string_view word) {
  std::string out;
  out.reserve(word.size());
  if (!AppendEscaped(out, dialect, word, true)) return std::nullopt;
  return out;
}

std::optional<std::string> ComposeListingCommand(ListingDialect dialect,
                                                 std::string_view target_directory) {
  std::optional<std::string> target = EscapeWord(dialect, target_directory);
  if (!target) return std::nullopt;
  return "DIR " + *target + std::string(ListingSwitches(dialect)) + " > " +
         std::string(kListingFile);
}

std::string RemoveListingCommand() {
  return std::string(kDeleteVerb) + std::string(kListingFile);
}

bool ComposeDeleteCommandInto(std::string& command, ListingDialect dialect,
                              std::string_view target_directory, std::string_view name) {
  // A listing pads names with blanks; they end the word, so they need no escape.
  size_t kept = name.size();
  while (kept > 0 && name[kept - 1] == ' ') --kept;
  const std::string_view kept_name(name.data(), kept);
  const std::string_view trailing_blanks(name.data() + kept, name.size() - kept);
  // Room for a word that needs no escapes, taken once.
  command.clear();
  command.reserve(kDeleteVerb.size() + target_directory.size() + name.size());
  command.append(kDeleteVerb);
  // The target and the name are one word: the name starts it only after an empty target.
  if (!AppendEscaped(command, dialect, target_directory, true) ||
      !AppendEscaped(command, dialect, kept_name, target_directory.empty())) {
    return false;
  }
  command.append(trailing_blanks);
  return true;
}

std::optional<std::string> ComposeDeleteCommand(ListingDialect dialect,
                                                std::string_view target_directory,
                                                std::string_view name) {
  std::string command;
  if (!ComposeDeleteCommandInto(command, dialect, target_directory, name)) return std::nullopt;
  return command;
}

}  // namespace pell
