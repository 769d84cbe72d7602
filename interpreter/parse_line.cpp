#include "interpreter/parse_line.h"

#include <array>
#include <optional>

#include "interpreter/text.h"
#include "platform/dos/environment_block.h"

namespace interp {
namespace {

// What the scanner has gathered: the commands, the last of them the one under way (made in
// place, so that it is never moved), whether that one has its verb yet (an empty verb written
// as `""` is one), the redirection whose file the next word names, and the word under way. Each
// word and operator goes into the command as it ends, so that no list of them is made first.
struct Scan {
  Personality personality = Personality::Plain;
  std::string_view line;
  std::string_view environment;
  size_t position = 0;
  std::vector<ParsedCommand> commands;
  bool has_verb = false;
  std::optional<RedirectionKind> redirection;
  std::string word;
  bool in_word = false;
  bool word_is_switch = false;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

void AppendLiteral(Scan& scan, std::string_view text) {
  scan.word.append(text);
  scan.in_word = true;
}

bool IsEmpty(const ParsedCommand& command, bool has_verb) {
  return !has_verb && command.redirections.empty() && command.error == ParseError::None;
}

void SetError(ParsedCommand& command, ParseError error) {
  if (command.error == ParseError::None) command.error = error;
}

// A redirection with no word right after it (another operator, or the end of the line).
void EndRedirection(Scan& scan) {
  if (!scan.redirection) return;
  SetError(scan.commands.back(), ParseError::MissingRedirectionFile);
  scan.redirection.reset();
}

// The command under way is done: an empty one is dropped. `more` starts the next one.
void FinishCommand(Scan& scan, bool more) {
  EndRedirection(scan);
  if (IsEmpty(scan.commands.back(), scan.has_verb)) {
    if (more) return;
    scan.commands.pop_back();
  } else if (more) {
    scan.commands.emplace_back();
  }
  scan.has_verb = false;
}

// The word under way: the file of the redirection before it, else the verb, a switch or an
// argument of the command under way.
void AddWord(Scan& scan) {
  ParsedCommand& command = scan.commands.back();
  if (scan.redirection) {
    command.redirections.push_back({*scan.redirection, std::move(scan.word)});
    scan.redirection.reset();
  } else if (!scan.has_verb) {
    command.verb = std::move(scan.word);
    scan.has_verb = true;
  } else if (scan.word_is_switch) {
    command.switches.push_back(std::move(scan.word));
  } else {
    command.words.push_back(std::move(scan.word));
  }
}

void EndWord(Scan& scan) {
  if (!scan.in_word) return;
  AddWord(scan);
  scan.word.clear();
  scan.in_word = false;
  scan.word_is_switch = false;
}

// `<`, `>` or `>>`: the next word is its file.
void StartRedirection(Scan& scan, RedirectionKind kind) {
  EndWord(scan);
  EndRedirection(scan);
  scan.redirection = kind;
}

// At a Ctrl-X: the next character is taken literally; a Ctrl-X that ends the line is dropped.
void ScanEscape(Scan& scan) {
  if (scan.position + 1 < scan.line.size()) {
    AppendLiteral(scan, scan.line.substr(scan.position + 1, 1));
    scan.position += 2;
  } else {
    scan.position += 1;
  }
}

// Where a variable reference closes: the next `%` that no Ctrl-X makes literal, so that an
// escaped `%` further on never closes a `%` written earlier.
size_t ClosingPercent(std::string_view rest) {
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == kNdosEscape) {
      ++i;
    } else if (rest[i] == '%') {
      return i;
    }
  }
  return std::string_view::npos;
}

// At a `%`. The expansion is literal text; an empty one starts no word, so `DEL %UNSET%` has no
// argument at all rather than an empty one.
void ScanVariable(Scan& scan) {
  std::string_view rest = scan.line.substr(scan.position + 1);
  if (!rest.empty() && rest[0] == '%') {
    AppendLiteral(scan, "%");
    scan.position += 2;
    return;
  }
  if (!rest.empty() && IsDigit(rest[0])) {
    scan.position += 2;  // batch parameters: there is no batch file, so they are empty
    return;
  }
  size_t close = ClosingPercent(rest);
  if (close == std::string_view::npos) {
    AppendLiteral(scan, "%");
    scan.position += 1;
    return;
  }
  std::string value = EnvironmentValue(scan.environment, rest.substr(0, close));
  if (!value.empty()) AppendLiteral(scan, value);
  scan.position += close + 2;
}

// At a `"`: everything up to the next `"` (or the end of the line) is literal, except that NDOS
// still honours its escape character and its variables there.
void ScanQuotedRun(Scan& scan) {
  bool ndos = scan.personality == Personality::Ndos;
  scan.in_word = true;
  scan.position += 1;
  while (scan.position < scan.line.size()) {
    char c = scan.line[scan.position];
    if (c == '"') {
      scan.position += 1;
      return;
    }
    if (ndos && c == kNdosEscape) {
      ScanEscape(scan);
    } else if (ndos && c == '%') {
      ScanVariable(scan);
    } else {
      AppendLiteral(scan, scan.line.substr(scan.position, 1));
      scan.position += 1;
    }
  }
}

// At a backquote (NDOS): nothing acts up to the next backquote.
void ScanBackquoteRun(Scan& scan) {
  std::string_view rest = scan.line.substr(scan.position + 1);
  size_t close = rest.find('`');
  AppendLiteral(scan, rest.substr(0, close));
  scan.position += close == std::string_view::npos ? rest.size() + 1 : close + 2;
}

void ScanRedirection(Scan& scan, char c) {
  if (c == '<') {
    StartRedirection(scan, RedirectionKind::Input);
    scan.position += 1;
  } else if (scan.line.substr(scan.position, 2) == ">>") {
    StartRedirection(scan, RedirectionKind::Append);
    scan.position += 2;
  } else {
    StartRedirection(scan, RedirectionKind::Output);
    scan.position += 1;
  }
}

// The personalities for which a character outside quotes does more than join the word under
// way, one bit each: a table, so that a run of ordinary characters costs a look-up apiece.
constexpr uint8_t kActsForPlain = 1;
constexpr uint8_t kActsForNdos = 2;
constexpr std::array<uint8_t, 256> kCharacterActs = [] {
  std::array<uint8_t, 256> acts{};
  // The word separators (blank, tab, `,` `;` `=`), the quote, redirections and the pipe.
  for (char c : std::string_view(" \t,;=\"<>|")) {
    acts[static_cast<uint8_t>(c)] = kActsForPlain | kActsForNdos;
  }
  for (char c : {kNdosEscape, '%', '`', '^'}) acts[static_cast<uint8_t>(c)] = kActsForNdos;
  return acts;
}();

// A character that only joins the word under way.
bool IsOrdinary(char c, bool ndos) {
  return (kCharacterActs[static_cast<uint8_t>(c)] & (ndos ? kActsForNdos : kActsForPlain)) == 0;
}

// One step of the scanner from an unquoted, unescaped character.
void ScanCharacter(Scan& scan) {
  bool ndos = scan.personality == Personality::Ndos;
  char c = scan.line[scan.position];
  if (IsOrdinary(c, ndos)) {
    if (!scan.in_word && c == '/') scan.word_is_switch = true;
    // The run of ordinary characters from here joins the word at once.
    size_t end = scan.position + 1;
    while (end < scan.line.size() && IsOrdinary(scan.line[end], ndos)) ++end;
    AppendLiteral(scan, scan.line.substr(scan.position, end - scan.position));
    scan.position = end;
    return;
  }
  if (ndos && c == kNdosEscape) return ScanEscape(scan);
  if (ndos && c == '%') return ScanVariable(scan);
  if (ndos && c == '`') return ScanBackquoteRun(scan);
  if (c == '"') return ScanQuotedRun(scan);
  if (c == '<' || c == '>') return ScanRedirection(scan, c);
  if (c == '|') {
    EndWord(scan);
    EndRedirection(scan);
    SetError(scan.commands.back(), ParseError::Pipe);
  } else if (ndos && c == '^') {
    EndWord(scan);
    FinishCommand(scan, true);
  } else {
    EndWord(scan);  // a word separator
  }
  scan.position += 1;
}

}  // namespace

std::vector<ParsedCommand> ParseLine(Personality personality, std::string_view line,
                                     std::string_view environment_block) {
  Scan scan;
  scan.personality = personality;
  scan.line = line;
  scan.environment = environment_block;
  scan.commands.reserve(1);  // a line holds one command but for NDOS's `^`
  scan.commands.emplace_back();
  while (scan.position < line.size()) ScanCharacter(scan);
  EndWord(scan);
  FinishCommand(scan, false);
  return std::move(scan.commands);
}

std::string EnvironmentValue(std::string_view environment_block, std::string_view name) {
  std::optional<std::string_view> entry =
      dos::FindEnvironmentEntry(environment_block, [&](std::string_view candidate) {
        size_t equals = candidate.find('=');
        return equals != std::string_view::npos &&
               EqualsIgnoringCase(candidate.substr(0, equals), name);
      });
  if (!entry) return {};
  return std::string(entry->substr(entry->find('=') + 1));
}

}  // namespace interp
