/*
 * Holds the help text of each interpreter as one constant built at compile time, and picks between
 * them by personality. The rows both share come from a macro because the compiler joins
 * neighbouring string literals, which a named constant could not take part in; the macro is
 * undefined once both texts are built.
 */
#include "interpreter/session.h"

namespace interp {
namespace {

// The rows of the grammar both interpreters share, first in each text.
#define PELL_GRAMMAR_FIRST_ROWS                                             \
  "Grammar:\r\n"                                                            \
  "  blank, tab , ; =   separate words\r\n"                                 \
  "  < file  > file  >> file   redirect input, output, appended output\r\n" \
  "  |                  a pipe; not supported, the line is not run\r\n"

// Leaves out /K and /M, which ApplyDirSwitch refuses for this personality; a switch added there
// needs a row here. An escaped quote takes two columns in the source and one in the output, which
// is why those rows look out of line.
constexpr std::string_view kPlainHelp =
    "Stand-in DOS command interpreter.\r\n"
    "\r\n"
    "COMMAND /C line   runs one command line and ends\r\n"
    "COMMAND           reads command lines from standard input until EXIT\r\n"
    "\r\n"
    "Commands: DIR [spec] [/A[[:]attributes]], DEL or ERASE path..., EXIT, REM.\r\n"
    "  /A alone shows every entry; attributes are D H S R A, each may follow - to exclude it.\r\n"
    "  DEL of a pattern every name matches (*.*, *) asks first; only Y or y deletes.\r\n"
    "\r\n" PELL_GRAMMAR_FIRST_ROWS
    "  \"...\"              a literal run up to the next \" or the end of the line;\r\n"
    "                     it joins what stands before and after it into one word\r\n"
    "  /X                 a switch, when / is the first unquoted character of a word\r\n"
    "  No variables are expanded; % ^ & are ordinary characters.\r\n";

// The rows hold bare `%` characters, so the text must be written as plain bytes and not used as a
// printf format. The /A row states what ParseAttributeLetters does with no letters: both masks
// become zero and nothing is filtered.
constexpr std::string_view kNdosHelp =
    "Stand-in NDOS command interpreter.\r\n"
    "\r\n"
    "NDOS /C line      runs one command line and ends\r\n"
    "NDOS              reads command lines from standard input until EXIT\r\n"
    "\r\n"
    "Commands: DIR [spec] [/A[[:]attributes]] [/K] [/M], DEL or ERASE path..., EXIT, REM.\r\n"
    "  /A alone shows every entry; attributes are D H S R A, each may follow - to exclude it.\r\n"
    "  /K leaves out the header, /M the footer.\r\n"
    "  DEL of a pattern every name matches (*.*, *) asks first; only Y or y deletes.\r\n"
    "\r\n" PELL_GRAMMAR_FIRST_ROWS
    "  ^                  separates commands on one line, each with its own redirections\r\n"
    "  Ctrl-X (18h)       makes the next character literal, also inside \"...\";\r\n"
    "                     a Ctrl-X at the end of the line is dropped\r\n"
    "  \"...\"              a literal run up to the next \" or the end of the line;\r\n"
    "                     Ctrl-X and variables still act inside it\r\n"
    "  `...`              a literal run in which nothing acts\r\n"
    "  %NAME%             the environment variable NAME (any case; empty when undefined)\r\n"
    "  %0 to %9           batch parameters, empty here;  %% is a literal %\r\n"
    "                     a % with no closing % is kept as written\r\n"
    "  The text a variable stands for is literal: it is never parsed again, so it\r\n"
    "  cannot split words, redirect, or start another command.\r\n"
    "  /X                 a switch, when / is the first unquoted character of a word\r\n"
    "  & is an ordinary character.\r\n";

#undef PELL_GRAMMAR_FIRST_ROWS

}  // namespace

// The view points at a constant with static storage, so it stays valid for the whole run; a
// personality other than Ndos gets the plain text.
std::string_view HelpText(Personality personality) {
  return personality == Personality::Ndos ? kNdosHelp : kPlainHelp;
}

}  // namespace interp
