// A target directory and a name that the create step accepts, composed into a delete command and
// parsed by the interpreter of the same dialect: exactly one DEL of exactly that path; and the
// listing command of that target: exactly one DIR of it into DIR1.LST.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "interpreter/parse_line.h"
#include "fuzz/invariant.h"
#include "mover/command_text.h"
#include "mover/file_names.h"

namespace {

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte says where the target ends and the name begins.
  if (size < 1) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t split = std::min<size_t>(data[0], rest.size());
  std::string target(rest.substr(0, split));
  std::string name(rest.substr(split));
  // A target directory as the program makes it: no CR or NUL, ending in a backslash.
  if (target.find_first_of(std::string("\r\0", 2)) != std::string::npos) return 0;
  if (target.empty() || target.back() != '\\') target.push_back('\\');
  auto directory_of = [](char) -> std::optional<std::string> { return std::string(); };
  if (!std::holds_alternative<std::string>(pell::CompleteFileName(name, 'C', directory_of))) return 0;

  const std::string environment(1, '\0');
  struct Pair {
    pell::ListingDialect dialect;
    interp::Personality personality;
  };
  for (Pair pair : {Pair{pell::ListingDialect::Plain, interp::Personality::Plain},
                    Pair{pell::ListingDialect::Ndos, interp::Personality::Ndos}}) {
    std::optional<std::string> command = pell::ComposeDeleteCommand(pair.dialect, target, name);
    if (!command) {
      // Only the plain interpreter has something it cannot be given: a quote.
      Require(pair.dialect == pell::ListingDialect::Plain &&
              (target + name).find('"') != std::string::npos);
      continue;
    }
    auto commands = interp::ParseLine(pair.personality, *command, environment);
    Require(commands.size() == 1);
    const interp::ParsedCommand& del = commands[0];
    Require(del.verb == "DEL" && del.error == interp::ParseError::None);
    Require(del.switches.empty() && del.redirections.empty());
    Require(del.words.size() == 1 && del.words[0] == WithoutTrailingBlanks(target + name));

    // The listing command carries the same target: one DIR of target + "*.*" into DIR1.LST.
    std::optional<std::string> listing = pell::ComposeListingCommand(pair.dialect, target);
    Require(listing.has_value());
    auto dirs = interp::ParseLine(pair.personality, *listing, environment);
    Require(dirs.size() == 1 && dirs[0].verb == "DIR" && dirs[0].words.size() == 1);
    Require(dirs[0].words[0] == target + "*.*");
    Require(dirs[0].redirections.size() == 1 && dirs[0].redirections[0].file == "DIR1.LST" &&
            dirs[0].redirections[0].kind == interp::RedirectionKind::Output);
  }
  return 0;
}
