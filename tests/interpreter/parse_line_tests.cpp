/*
 * Checks how a command line is cut into commands, each with a verb, words, switches, redirections
 * and an error, under two grammars. Most cases run against one fixed environment block and go
 * through One, which expects exactly one command; ExpectWords then compares its fields. Cases that
 * both grammars share are run under each, and the others pin down what only one of them does with
 * variables, escapes, backquotes and carets. The last test looks up names in an environment block
 * directly.
 */
#include "interpreter/parse_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace interp {
namespace {

using namespace std::string_literals;
using Words = std::vector<std::string>;

// The block is a run of NAME=value strings, each ended by NUL, with an empty string closing it.
// The `s` suffix keeps the embedded NULs; without it the string would end after "PATH=C:\DOS". A
// digit from 0 to 7 must not follow `\0` directly, as it would become part of the octal escape.
const std::string kEnvironment = "PATH=C:\\DOS\0Src=C:\\SRC\\\0EMPTY=\0WEIRD=a b^c>d\0\0"s;

std::vector<ParsedCommand> Parse(Personality personality, std::string_view line) {
  return ParseLine(personality, line, kEnvironment);
}

ParsedCommand One(Personality personality, std::string_view line) {
  std::vector<ParsedCommand> commands = Parse(personality, line);
  // A function that returns a value cannot use ASSERT_EQ, so a wrong count is recorded and the
  // test goes on. The empty command returned below keeps front() from being called on an empty
  // vector.
  EXPECT_EQ(commands.size(), 1u) << line;
  return commands.empty() ? ParsedCommand{} : commands.front();
}

// One line and what must come of it. Words and switches are separate lists, so their order
// relative to each other is not recorded.
struct WordCase {
  std::string line;
  std::string verb;
  Words words;
  Words switches;
};

void ExpectWords(Personality personality, const WordCase& c) {
  ParsedCommand command = One(personality, c.line);
  EXPECT_EQ(command.verb, c.verb) << c.line;
  EXPECT_EQ(command.words, c.words) << c.line;
  EXPECT_EQ(command.switches, c.switches) << c.line;
  // Lines that redirect or fail cannot use this helper: it demands no redirections and no error.
  EXPECT_TRUE(command.redirections.empty()) << c.line;
  EXPECT_EQ(command.error, ParseError::None) << c.line;
}

// Both grammars agree on everything the plain one knows.
const WordCase kSharedWordCases[] = {
    {"DEL A", "DEL", {"A"}, {}},
    {"  DEL\tA,B;C=D  ", "DEL", {"A", "B", "C", "D"}, {}},
    {"DEL \"A B\"", "DEL", {"A B"}, {}},
    {"DEL X\" \"Y", "DEL", {"X Y"}, {}},
    {"DEL X\";\"Y\",\"Z", "DEL", {"X;Y,Z"}, {}},
    {"DEL \"A B", "DEL", {"A B"}, {}},  // an unclosed run ends with the line
    {"DEL \"<>|\"", "DEL", {"<>|"}, {}},
    {"DEL \"\"", "DEL", {""}, {}},
    {"DIR C:/TMP\\X /A:-D-H-S /K", "DIR", {"C:/TMP\\X"}, {"/A:-D-H-S", "/K"}},
    {"DIR A/B", "DIR", {"A/B"}, {}},
    {"DEL \"/\"X", "DEL", {"/X"}, {}},  // a quoted `/` never starts a switch
    {"DEL A&B", "DEL", {"A&B"}, {}},
    {"\"DEL\" A", "DEL", {"A"}, {}},
    {"del a.txt", "del", {"a.txt"}, {}},
};

// Blank, tab, comma, semicolon and equals sign all separate words. Quotes vanish but hold a word
// together even from its middle, so `X" "Y` is the one word "X Y", and `""` alone still gives an
// empty word. A `/` starts a switch only at the start of a word, so "A/B" stays whole.
TEST(ParseLine, SeparatesQuotesAndSwitchesAlikeInBothGrammars) {
  for (const WordCase& c : kSharedWordCases) {
    ExpectWords(Personality::Plain, c);
    ExpectWords(Personality::Ndos, c);
  }
}

// Backquotes do not group here: "`A B`" falls apart at the blank and both halves keep their mark.
TEST(ParseLine, PlainTakesNdosSpecialsAsOrdinaryCharacters) {
  const WordCase cases[] = {
      {"DEL A^B", "DEL", {"A^B"}, {}},
      {"DEL %PATH%", "DEL", {"%PATH%"}, {}},
      {"DEL %%", "DEL", {"%%"}, {}},
      {"DEL A\x18 B", "DEL", {"A\x18", "B"}, {}},
      {"DEL `A B`", "DEL", {"`A", "B`"}, {}},
  };
  for (const WordCase& c : cases) ExpectWords(Personality::Plain, c);
}

// Expansion also happens inside quotes. "%SRC%" already ends in a backslash, so "%src%A" becomes
// "C:\SRC\A". Undefined and empty variables both leave nothing, as do "%1" and "%0": "A%1B%0"
// shrinks to "AB".
TEST(ParseLine, NdosExpandsVariablesAsLiteralText) {
  const WordCase cases[] = {
      {"DEL %PATH%\\X", "DEL", {"C:\\DOS\\X"}, {}},
      {"DEL %src%A", "DEL", {"C:\\SRC\\A"}, {}},  // names compare in any case
      {"DEL \"%SRC%A B\"", "DEL", {"C:\\SRC\\A B"}, {}},
      {"DEL 50%%", "DEL", {"50%"}, {}},
      {"DEL A%1B%0", "DEL", {"AB"}, {}},
      {"DEL A%NOSUCH%B", "DEL", {"AB"}, {}},
      {"DEL A%EMPTY%B", "DEL", {"AB"}, {}},
      {"DEL 50% off", "DEL", {"50%", "off"}, {}},  // no closing `%`: kept as written
      // An escaped `%` is literal and closes nothing.
      {"DEL C:\\50%OFF\\A\x18%B", "DEL", {"C:\\50%OFF\\A%B"}, {}},
      // The value holds a blank, `^` and `>`, and stays one word with all of them.
      {"DEL %WEIRD%", "DEL", {"a b^c>d"}, {}},
  };
  for (const WordCase& c : cases) ExpectWords(Personality::Ndos, c);
}

// This differs from `""`, which gives one empty word: a word made only of an undefined variable
// disappears, and the command is left without an argument.
TEST(ParseLine, NdosUndefinedVariableGivesNoWordAtAll) {
  ParsedCommand command = One(Personality::Ndos, "DEL %NOSUCH%");
  EXPECT_TRUE(command.words.empty());
}

TEST(ParseLine, NdosEscapeMakesAnyCharacterLiteral) {
  // The escape takes just the next character and drops out itself, so two in a row leave one. When
  // adding cases, keep hex digits from following `\x18` directly: C++ would read "\x18B" as a
  // single escape, so such a literal has to be split.
  const WordCase cases[] = {
      {"DEL A\x18 B", "DEL", {"A B"}, {}},
      {"DEL A\x18^B", "DEL", {"A^B"}, {}},
      {"DEL A\x18%PATH%", "DEL", {"A%PATH%"}, {}},
      {"DEL \x18/X", "DEL", {"/X"}, {}},
      {"DEL A\x18\x18", "DEL", {"A\x18"}, {}},
      {"DEL A\x18>B", "DEL", {"A>B"}, {}},
      {"DEL A\x18|B", "DEL", {"A|B"}, {}},
      {"DEL \"A\x18\"B\"", "DEL", {"A\"B"}, {}},  // inside a quoted run too
      {"DEL \"A\x18%PATH%\"", "DEL", {"A%PATH%"}, {}},
      {"DEL A\x18`B", "DEL", {"A`B"}, {}},
      {"DEL AB\x18", "DEL", {"AB"}, {}},  // an escape that ends the line is dropped
  };
  for (const WordCase& c : cases) ExpectWords(Personality::Ndos, c);
}

TEST(ParseLine, NdosBackquoteRunIsLiteralThroughAndThrough) {
  // Between backquotes even the Ctrl-X and the double quote stay in the word, and "%PATH%" is not
  // expanded. An unclosed run ends with the line, as with quotes.
  const WordCase cases[] = {
      {"DEL `A B^C %PATH% \x18x \"`", "DEL", {"A B^C %PATH% \x18x \""}, {}},
      {"DEL X`;`Y", "DEL", {"X;Y"}, {}},
      {"DEL `/X`", "DEL", {"/X"}, {}},
      {"DEL `A B", "DEL", {"A B"}, {}},
  };
  for (const WordCase& c : cases) ExpectWords(Personality::Ndos, c);
}

TEST(ParseLine, NdosCaretSeparatesCommandsEachWithItsOwnRedirections) {
  // The double caret encloses an empty command, which is dropped, so three commands remain. The
  // first of the two carets also ends the file name "Y.LST" without a blank, and the caret inside
  // quotes separates nothing.
  std::vector<ParsedCommand> commands =
      Parse(Personality::Ndos, "DEL A > X.LST ^ DIR /K >> Y.LST^^ DEL \"B^C\"");
  // The checks below index the vector, so a wrong count must stop the test here.
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].verb, "DEL");
  EXPECT_EQ(commands[0].words, Words{"A"});
  EXPECT_EQ(commands[0].redirections,
            (std::vector<Redirection>{{RedirectionKind::Output, "X.LST"}}));
  EXPECT_EQ(commands[1].verb, "DIR");
  EXPECT_EQ(commands[1].switches, Words{"/K"});
  EXPECT_EQ(commands[1].redirections,
            (std::vector<Redirection>{{RedirectionKind::Append, "Y.LST"}}));
  EXPECT_EQ(commands[2].words, Words{"B^C"});
}

TEST(ParseLine, RedirectionsTakeTheNextWordInBothGrammars) {
  for (Personality personality : {Personality::Plain, Personality::Ndos}) {
    ParsedCommand command = One(personality, "DIR C:\\SRC\\*.* /A:-D-H-S > DIR1.LST");
    EXPECT_EQ(command.words, Words{"C:\\SRC\\*.*"});
    EXPECT_EQ(command.switches, Words{"/A:-D-H-S"});
    EXPECT_EQ(command.redirections,
              (std::vector<Redirection>{{RedirectionKind::Output, "DIR1.LST"}}));

    // Operators need no blanks around them: `<` ends the verb, and `>>` ends "IN.TXT" and is read
    // as one operator, not two. File names never join the words, while "X", coming after a
    // redirection, is still an ordinary word.
    command = One(personality, "DIR<IN.TXT>>\"OUT FILE\" X>Y");
    EXPECT_EQ(command.verb, "DIR");
    EXPECT_EQ(command.words, Words{"X"});
    EXPECT_EQ(command.redirections, (std::vector<Redirection>{
                                        {RedirectionKind::Input, "IN.TXT"},
                                        {RedirectionKind::Append, "OUT FILE"},
                                        {RedirectionKind::Output, "Y"},
                                    }));

    // A redirection alone is still a command: it creates its file.
    command = One(personality, "> NEW.TXT");
    EXPECT_EQ(command.verb, "");
    EXPECT_EQ(command.redirections,
              (std::vector<Redirection>{{RedirectionKind::Output, "NEW.TXT"}}));
  }
}

// The word must follow its operator at once: in "> > X" the first `>` has no file although a word
// comes later. In "DIR < | X" the missing file is met before the pipe and is the error reported.
// Even a faulty line yields one command, which carries the error.
TEST(ParseLine, ReportsPipesAndRedirectionsWithoutFile) {
  const std::pair<std::string, ParseError> cases[] = {
      {"DIR | MORE", ParseError::Pipe},
      {"DIR|", ParseError::Pipe},
      {"DIR >", ParseError::MissingRedirectionFile},
      {"DIR > > X", ParseError::MissingRedirectionFile},
      {"DIR < | X", ParseError::MissingRedirectionFile},
  };
  for (Personality personality : {Personality::Plain, Personality::Ndos}) {
    for (const auto& [line, error] : cases) EXPECT_EQ(One(personality, line).error, error) << line;
  }
  // An escaped or quoted `|` is plain text and raises no error.
  EXPECT_EQ(One(Personality::Ndos, "DEL A\x18|B").error, ParseError::None);
  EXPECT_EQ(One(Personality::Plain, "DEL \"A|B\"").error, ParseError::None);
}

TEST(ParseLine, BlankLinesHoldNoCommand) {
  for (Personality personality : {Personality::Plain, Personality::Ndos}) {
    EXPECT_TRUE(Parse(personality, "").empty());
    EXPECT_TRUE(Parse(personality, " \t,;= ").empty());
  }
  // Empty pieces between carets give no commands, and a line that expands to nothing counts as
  // blank.
  EXPECT_TRUE(Parse(Personality::Ndos, " ^ ^ ").empty());
  EXPECT_TRUE(Parse(Personality::Ndos, "%NOSUCH%").empty());
}

// The delete commands the system composes: NDOS escapes each special character with Ctrl-X, the
// plain interpreter wraps it in quotes; either way the name comes back whole and alone.
TEST(ParseLine, EscapedNamesComeBackAsOneLiteralWord) {
  const std::string ndos_specials = " \t,;=<>|\"`^%\x18";
  for (char special : ndos_specials) {
    std::string name = std::string("A") + special + "B";
    // The blanks at the end stand for a padded name; they must add no further word.
    std::string line = std::string("DEL C:\\SRC\\A") + kNdosEscape + special + "B  ";
    ParsedCommand command = One(Personality::Ndos, line);
    EXPECT_EQ(command.words, Words{"C:\\SRC\\" + name}) << int(special);
    EXPECT_TRUE(command.switches.empty() && command.redirections.empty());
    EXPECT_EQ(command.error, ParseError::None);
  }
  // The double quote is missing from this list because the plain grammar has no way to write one
  // inside a word. Backquote, caret, percent sign and Ctrl-X are ordinary characters there and
  // need no quoting.
  const std::string plain_specials = " \t,;=<>|";
  for (char special : plain_specials) {
    std::string name = std::string("A") + special + "B";
    std::string line = std::string("DEL C:\\SRC\\A\"") + special + "\"B   ";
    ParsedCommand command = One(Personality::Plain, line);
    EXPECT_EQ(command.words, Words{"C:\\SRC\\" + name}) << int(special);
    EXPECT_TRUE(command.switches.empty() && command.redirections.empty());
    EXPECT_EQ(command.error, ParseError::None);
  }
  // A `/` matters only at the start of a word, so it is tested there and not in the middle of a
  // name as above.
  EXPECT_EQ(One(Personality::Plain, "DEL \"/\"A").switches, Words{});
  EXPECT_EQ(One(Personality::Ndos, "DEL \x18/A").switches, Words{});
}

// The whole name must match: "PAT" does not find "PATH". With two entries differing only in case,
// the earlier one wins. A missing name gives an empty string, so a caller cannot tell it from a
// variable set to nothing, and a view with no data is accepted.
TEST(EnvironmentValue, FindsTheFirstEntryOfThatNameInAnyCase) {
  std::string block = "A=1\0path=lower\0PATH=upper\0=C:=C:\\\0\0"s;
  EXPECT_EQ(EnvironmentValue(block, "PATH"), "lower");
  EXPECT_EQ(EnvironmentValue(block, "a"), "1");
  EXPECT_EQ(EnvironmentValue(block, "B"), "");
  EXPECT_EQ(EnvironmentValue(block, "PAT"), "");
  EXPECT_EQ(EnvironmentValue(std::string_view{}, "A"), "");
}

}  // namespace
}  // namespace interp
