#include "mover/command_text.h"

namespace pell {
namespace {

constexpr char kNdosEscape = '\x18';  // Ctrl-X: the next character is literal
constexpr char kQuote = '"';
constexpr char kSwitchCharacter = '/';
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

std::string EscapeNdos(std::string_view word) {
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    // A word that starts with `/` would be a switch.
    if (IsNdosSpecial(c) || (i == 0 && c == kSwitchCharacter)) out.push_back(kNdosEscape);
    out.push_back(c);
  }
  return out;
}

std::optional<std::string> EscapePlain(std::string_view word) {
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c == kQuote) return std::nullopt;
    if (IsSharedSpecial(c) || (i == 0 && c == kSwitchCharacter)) {
      out.push_back(kQuote);
      out.push_back(c);
      out.push_back(kQuote);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string_view ListingSwitches(ListingDialect dialect) {
  return dialect == ListingDialect::Plain ? kPlainSwitches : kNdosSwitches;
}

}  // namespace

std::optional<std::string> EscapeWord(ListingDialect dialect, std::string_view word) {
  if (dialect == ListingDialect::Ndos) return EscapeNdos(word);
  return EscapePlain(word);
}

std::optional<std::string> ComposeListingCommand(ListingDialect dialect,
                                                 std::string_view target_directory) {
  std::optional<std::string> target = EscapeWord(dialect, target_directory);
  if (!target) return std::nullopt;
  return "DIR " + *target + std::string(ListingSwitches(dialect)) + " > " +
         std::string(kListingFile);
}

std::string RemoveListingCommand() {
  return "DEL " + std::string(kListingFile);
}

std::optional<std::string> ComposeDeleteCommand(ListingDialect dialect,
                                                std::string_view target_directory,
                                                std::string_view name) {
  // A listing pads names with blanks; they end the word, so they need no escape.
  size_t kept = name.find_last_not_of(' ');
  std::string_view trailing_blanks =
      kept == std::string_view::npos ? name : name.substr(kept + 1);
  std::string path(target_directory);
  path.append(name.substr(0, name.size() - trailing_blanks.size()));
  std::optional<std::string> word = EscapeWord(dialect, path);
  if (!word) return std::nullopt;
  return "DEL " + *word + std::string(trailing_blanks);
}

}  // namespace pell
