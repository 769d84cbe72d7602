// The command-line grammar of both personalities, as a pure function: one line of text in, the
// commands it holds out. Nothing is run here.
//
// Plain: blank, tab, `,` `;` `=` separate words; `<` `>` `>>` redirect (the next word is the
// file); `|` is a pipe; `"` starts a literal run up to the next `"` or the end of the line, and
// the run joins what stands before and after it into one word. A word whose first character is
// an unquoted `/` is a switch.
// NDOS adds: an unquoted `^` separates commands; Ctrl-X (18h) makes the next character literal,
// inside `"…"` too; `%NAME%` is an environment variable, `%0`-`%9` batch parameters (empty),
// `%%` a literal `%`; a backquote run is literal through and through. The text a variable stands
// for is literal: it is never parsed again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interpreter/personality.h"

namespace interp {

inline constexpr char kNdosEscape = '\x18';  // Ctrl-X

enum class RedirectionKind { Input, Output, Append };

struct Redirection {
  RedirectionKind kind = RedirectionKind::Output;
  std::string file;

  bool operator==(const Redirection&) const = default;
};

enum class ParseError {
  None,
  Pipe,                    // the line holds an unquoted `|`; this interpreter runs no pipes
  MissingRedirectionFile,  // `<`, `>` or `>>` with no word after it
};

struct ParsedCommand {
  std::string verb;                       // the first word, as written
  std::vector<std::string> words;         // the arguments after the verb that are not switches
  std::vector<std::string> switches;      // with their leading `/`
  std::vector<Redirection> redirections;  // in the order written
  ParseError error = ParseError::None;

  bool operator==(const ParsedCommand&) const = default;
};

// The commands of one line (NDOS may hold several, split at `^`), in order. Empty commands are
// left out, so an empty or blank line gives none. `environment_block` is DOS's: "NAME=value"
// entries each ended by a NUL, then one more NUL; only NDOS reads it.
std::vector<ParsedCommand> ParseLine(Personality personality, std::string_view line,
                                     std::string_view environment_block);

// The value of an environment variable (name compared case-insensitively), or empty.
std::string EnvironmentValue(std::string_view environment_block, std::string_view name);

}  // namespace interp
