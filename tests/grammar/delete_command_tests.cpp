// A delete command, composed for the interpreter of its dialect and parsed by that interpreter,
// is exactly one DEL of exactly the file meant, and nothing else.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>

#include "interpreter/parse_line.h"
#include "mover/command_text.h"
#include "mover/file_names.h"

namespace pell {
namespace {

constexpr unsigned kSeed = 20240611;
constexpr int kCases = 3000;
constexpr std::string_view kEnvironment = std::string_view("PATH=C:\\DOS\0X=1\0\0", 18);

// The characters either interpreter acts on come up often; the rest is any byte.
constexpr std::string_view kTroublesome = " \t,;=<>|\"`^%\x18/\\.:*?+[]&!'()-@_{}~";

char RandomCharacter(std::mt19937& random) {
  std::uniform_int_distribution<int> pick(0, 3);
  if (pick(random) < 2) {
    return kTroublesome[std::uniform_int_distribution<size_t>(0, kTroublesome.size() - 1)(random)];
  }
  return static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random));
}

std::string RandomText(std::mt19937& random, size_t longest) {
  std::string text(std::uniform_int_distribution<size_t>(1, longest)(random), ' ');
  for (char& c : text) c = RandomCharacter(random);
  return text;
}

// A name that the create step accepts, as a listing would hand it on: with or without blanks
// behind it.
std::string RandomAcceptedName(std::mt19937& random) {
  for (;;) {
    std::string name = RandomText(random, 12);
    if (std::uniform_int_distribution<int>(0, 1)(random)) name.append(std::string(3, ' '));
    // A colon in second place names a drive, not a file of the directory.
    if (name.size() > 1 && name[1] == ':') continue;
    auto completed =
        CompleteFileName(name, 'C', [](char) { return std::optional<std::string>(""); });
    if (std::holds_alternative<std::string>(completed)) return name;
  }
}

// A target directory as the command tail gives it: never empty, ending in a backslash.
std::string RandomTarget(std::mt19937& random, ListingDialect dialect) {
  for (;;) {
    std::string target = RandomText(random, 20) + "\\";
    if (target.find('\r') != std::string::npos || target.find('\0') != std::string::npos) continue;
    if (dialect == ListingDialect::Plain && target.find('"') != std::string::npos) continue;
    return target;
  }
}

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

interp::Personality PersonalityOf(ListingDialect dialect) {
  return dialect == ListingDialect::Plain ? interp::Personality::Plain : interp::Personality::Ndos;
}

void ExpectOneLiteralDelete(ListingDialect dialect, const std::string& target,
                            const std::string& name) {
  std::optional<std::string> command = ComposeDeleteCommand(dialect, target, name);
  ASSERT_TRUE(command.has_value()) << "target: " << target << " name: " << name;
  std::vector<interp::ParsedCommand> parsed =
      interp::ParseLine(PersonalityOf(dialect), *command, kEnvironment);
  interp::ParsedCommand expected;
  expected.verb = "DEL";
  expected.words = {WithoutTrailingBlanks(target + name)};
  ASSERT_EQ(parsed.size(), 1u) << "command: " << *command;
  EXPECT_EQ(parsed[0], expected) << "command: " << *command;
}

TEST(DeleteCommandGrammar, EveryAcceptedNameParsesAsOneLiteralDelete) {
  for (ListingDialect dialect : {ListingDialect::Plain, ListingDialect::Ndos}) {
    std::mt19937 random(kSeed);
    for (int i = 0; i < kCases; ++i) {
      std::string target = RandomTarget(random, dialect);
      std::string name = RandomAcceptedName(random);
      ExpectOneLiteralDelete(dialect, target, name);
      if (HasFailure()) return;
    }
  }
}

TEST(ListingCommandGrammar, EveryTargetParsesAsOneLiteralDirectory) {
  for (ListingDialect dialect : {ListingDialect::Plain, ListingDialect::Ndos}) {
    std::mt19937 random(kSeed + 1);
    interp::ParsedCommand expected;
    expected.verb = "DIR";
    expected.switches = {"/A:-D-H-S"};
    if (dialect == ListingDialect::Ndos) expected.switches = {"/A:-D-H-S", "/K", "/M"};
    expected.redirections = {{interp::RedirectionKind::Output, "DIR1.LST"}};
    for (int i = 0; i < kCases; ++i) {
      std::string target = RandomTarget(random, dialect);
      std::optional<std::string> command = ComposeListingCommand(dialect, target);
      ASSERT_TRUE(command.has_value()) << "target: " << target;
      expected.words = {target + "*.*"};
      std::vector<interp::ParsedCommand> parsed =
          interp::ParseLine(PersonalityOf(dialect), *command, kEnvironment);
      ASSERT_EQ(parsed.size(), 1u) << "command: " << *command;
      ASSERT_EQ(parsed[0], expected) << "command: " << *command;
    }
  }
}

TEST(DeleteCommandGrammar, NamesEachInterpreterActsOn) {
  const std::string names[] = {"A^B.X", "%PATH%.X", "%1.X", "%%.X", "`A`.X", "A\x18.X",
                               "A&B.X", "EMPTY.   ", "README.TXT  ", "A B.C D  "};
  for (ListingDialect dialect : {ListingDialect::Plain, ListingDialect::Ndos}) {
    for (const std::string& name : names) ExpectOneLiteralDelete(dialect, "/TMP/X Y\\", name);
  }
}

}  // namespace
}  // namespace pell
