#include "interpreter/parse_line.h"

#include <optional>

#include "interpreter/text.h"
#include "platform/dos/environment_block.h"

namespace interp {
namespace {

enum class TokenKind { Word, Input, Output, Append, Pipe, CommandSeparator };

struct Token {
  TokenKind kind = TokenKind::Word;
  std::string text;
  bool is_switch = false;
};

// What the scanner has gathered of the word under way.
struct Scan {
  Personality personality = Personality::Plain;
  std::string_view line;
  std::string_view environment;
  size_t position = 0;
  std::vector<Token> tokens;
  std::string word;
  bool in_word = false;
  bool word_is_switch = false;
};

bool IsWordSeparator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

void AppendLiteral(Scan& scan, std::string_view text) {
  scan.word.append(text);
  scan.in_word = true;
}

void EndWord(Scan& scan) {
  if (!scan.in_word) return;
  scan.tokens.push_back({TokenKind::Word, std::move(scan.word), scan.word_is_switch});
  scan.word.clear();
  scan.in_word = false;
  scan.word_is_switch = false;
}

void PushOperator(Scan& scan, TokenKind kind) {
  EndWord(scan);
  scan.tokens.push_back({kind, {}, false});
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
    PushOperator(scan, TokenKind::Input);
    scan.position += 1;
  } else if (scan.line.substr(scan.position, 2) == ">>") {
    PushOperator(scan, TokenKind::Append);
    scan.position += 2;
  } else {
    PushOperator(scan, TokenKind::Output);
    scan.position += 1;
  }
}

// A character that only joins the word under way.
bool IsOrdinary(char c, bool ndos) {
  if (c == '"' || c == '<' || c == '>' || c == '|' || IsWordSeparator(c)) return false;
  return !ndos || (c != kNdosEscape && c != '%' && c != '`' && c != '^');
}

// One step of the scanner from an unquoted, unescaped character.
void ScanCharacter(Scan& scan) {
  bool ndos = scan.personality == Personality::Ndos;
  char c = scan.line[scan.position];
  if (ndos && c == kNdosEscape) return ScanEscape(scan);
  if (ndos && c == '%') return ScanVariable(scan);
  if (ndos && c == '`') return ScanBackquoteRun(scan);
  if (c == '"') return ScanQuotedRun(scan);
  if (c == '<' || c == '>') return ScanRedirection(scan, c);
  if (c == '|') {
    PushOperator(scan, TokenKind::Pipe);
  } else if (ndos && c == '^') {
    PushOperator(scan, TokenKind::CommandSeparator);
  } else if (IsWordSeparator(c)) {
    EndWord(scan);
  } else {
    if (!scan.in_word && c == '/') scan.word_is_switch = true;
    // The run of ordinary characters from here joins the word at once.
    size_t end = scan.position + 1;
    while (end < scan.line.size() && IsOrdinary(scan.line[end], ndos)) ++end;
    AppendLiteral(scan, scan.line.substr(scan.position, end - scan.position));
    scan.position = end;
    return;
  }
  scan.position += 1;
}

std::vector<Token> Tokenize(Personality personality, std::string_view line,
                            std::string_view environment) {
  Scan scan{personality, line, environment, 0, {}, {}, false, false};
  while (scan.position < line.size()) ScanCharacter(scan);
  EndWord(scan);
  return std::move(scan.tokens);
}

std::optional<RedirectionKind> RedirectionOf(TokenKind kind) {
  switch (kind) {
    case TokenKind::Input:
      return RedirectionKind::Input;
    case TokenKind::Output:
      return RedirectionKind::Output;
    case TokenKind::Append:
      return RedirectionKind::Append;
    default:
      return std::nullopt;
  }
}

// A command under way: `has_verb` tells an empty verb written as `""` from no verb at all.
struct Assembly {
  ParsedCommand command;
  bool has_verb = false;
};

bool IsEmpty(const Assembly& assembly) {
  return !assembly.has_verb && assembly.command.redirections.empty() &&
         assembly.command.error == ParseError::None;
}

void Finish(Assembly& assembly, std::vector<ParsedCommand>& commands) {
  if (!IsEmpty(assembly)) commands.push_back(std::move(assembly.command));
  assembly = Assembly{};
}

void AddWord(Assembly& assembly, Token& token) {
  ParsedCommand& command = assembly.command;
  if (!assembly.has_verb) {
    command.verb = std::move(token.text);
    assembly.has_verb = true;
  } else if (token.is_switch) {
    command.switches.push_back(std::move(token.text));
  } else {
    command.words.push_back(std::move(token.text));
  }
}

void SetError(ParsedCommand& command, ParseError error) {
  if (command.error == ParseError::None) command.error = error;
}

}  // namespace

std::vector<ParsedCommand> ParseLine(Personality personality, std::string_view line,
                                     std::string_view environment_block) {
  std::vector<Token> tokens = Tokenize(personality, line, environment_block);
  std::vector<ParsedCommand> commands;
  Assembly assembly;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Token& token = tokens[i];
    if (token.kind == TokenKind::Word) {
      AddWord(assembly, token);
    } else if (std::optional<RedirectionKind> kind = RedirectionOf(token.kind)) {
      if (i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::Word) {
        assembly.command.redirections.push_back({*kind, std::move(tokens[++i].text)});
      } else {
        SetError(assembly.command, ParseError::MissingRedirectionFile);
      }
    } else if (token.kind == TokenKind::Pipe) {
      SetError(assembly.command, ParseError::Pipe);
    } else {
      Finish(assembly, commands);
    }
  }
  Finish(assembly, commands);
  return commands;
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
