#include "interpreter/session.h"

#include <optional>
#include <string>
#include <vector>

#include "interpreter/del_command.h"
#include "interpreter/dir_command.h"
#include "interpreter/dos_path.h"
#include "interpreter/messages.h"
#include "interpreter/text.h"
#include "platform/dos/files.h"

namespace interp {
namespace {

constexpr char kCarriageReturn = '\r';

// Where a command writes, standard output or the file its redirection opened, and the file its
// input redirection opened, if any.
struct Streams {
  dos::Handle output = dos::kStandardOutput;
  bool redirected = false;
  std::string file;      // the output redirection's file
  bool created = false;  // `>`: the file holds nothing but this command's output
  std::optional<dos::Handle> input;
};

void CloseOutput(const Streams& streams) {
  if (streams.redirected) (void)dos::Close(streams.output);
}

void CloseStreams(const Streams& streams) {
  CloseOutput(streams);
  if (streams.input) (void)dos::Close(*streams.input);
}

dos::DosResult<dos::Handle> OpenForAppend(std::string_view file) {
  dos::DosResult<dos::Handle> handle = dos::Open(file, dos::OpenAccess::Write);
  if (!handle && handle.error() == dos::DosError::FileNotFound) return dos::Create(file, 0);
  if (handle) (void)dos::Seek(handle.value(), 0, dos::SeekOrigin::End);
  return handle;
}

// Opens the redirections in the order written (a later output replaces an earlier one, which is
// still created, as on DOS). Prints the reason and gives nothing when one cannot be opened.
std::optional<Streams> OpenRedirections(const std::vector<Redirection>& redirections,
                                        Output& console) {
  Streams streams;
  for (const Redirection& redirection : redirections) {
    std::optional<std::string> file = RedirectionFile(redirection.file);
    if (redirection.kind == RedirectionKind::Input) {
      dos::DosResult<dos::Handle> input =
          file ? dos::Open(*file, dos::OpenAccess::Read) : dos::DosError::FileNotFound;
      if (!input) {
        CloseStreams(streams);
        EmitLine(console, kFileNotFound);
        return std::nullopt;
      }
      // A later input replaces an earlier one; only DEL's question reads it.
      if (streams.input) (void)dos::Close(*streams.input);
      streams.input = input.value();
      continue;
    }
    dos::DosResult<dos::Handle> output = !file ? dos::DosError::FileNotFound
                                         : redirection.kind == RedirectionKind::Append
                                             ? OpenForAppend(*file)
                                             : dos::Create(*file, 0);
    CloseOutput(streams);
    streams.redirected = false;
    if (!output) {
      CloseStreams(streams);
      EmitLine(console, kFileCreationError);
      return std::nullopt;
    }
    streams.output = output.value();
    streams.redirected = true;
    streams.file = *file;
    streams.created = redirection.kind == RedirectionKind::Output;
  }
  return streams;
}

LineOutcome RunVerb(Personality personality, const ParsedCommand& command, Output& output,
                    User& user) {
  std::string_view verb = command.verb;
  // DEL first: the command a move runs once a file.
  if (EqualsIgnoringCase(verb, "DEL") || EqualsIgnoringCase(verb, "ERASE")) {
    RunDel(command, output, user);
  } else if (EqualsIgnoringCase(verb, "DIR")) {
    RunDir(personality, command, output);
  } else if (EqualsIgnoringCase(verb, "EXIT")) {
    return LineOutcome::Exit;
  } else if (!verb.empty() || !command.words.empty() || !command.switches.empty()) {
    EmitLine(output, kBadCommand);
  }
  return LineOutcome::Continue;
}

LineOutcome RunParsedCommand(Personality personality, const ParsedCommand& command, Output& console,
                             Input& input) {
  if (command.redirections.empty()) {
    User user{console, input};
    return RunVerb(personality, command, console, user);
  }
  std::optional<Streams> streams = OpenRedirections(command.redirections, console);
  if (!streams) return LineOutcome::Continue;
  Input redirected_input;
  if (streams->input) redirected_input.handle = *streams->input;
  User user{console, streams->input ? redirected_input : input};
  if (!streams->redirected) {
    LineOutcome outcome = RunVerb(personality, command, console, user);
    CloseStreams(*streams);
    return outcome;
  }
  Flush(console);
  Output redirected{streams->output, {}};
  LineOutcome outcome = RunVerb(personality, command, redirected, user);
  Flush(redirected);
  bool closed = dos::Close(streams->output).ok();
  if (streams->input) (void)dos::Close(*streams->input);
  if (redirected.failed || !closed) {
    // A listing cut short by a full disk would be read as if it were whole. Only a file that
    // this command created holds nothing else, and only such a file goes; appended output is
    // left beside what the file held before.
    EmitLine(console, kRedirectionWriteFailed);
    if (streams->created) (void)dos::Delete(streams->file);
  }
  return outcome;
}

// A line that the parser refused runs nothing at all, not even its first command.
std::optional<std::string_view> LineError(const std::vector<ParsedCommand>& commands) {
  for (const ParsedCommand& command : commands) {
    if (command.error == ParseError::Pipe) return kPipesNotSupported;
    if (command.error == ParseError::MissingRedirectionFile) return kSyntaxError;
  }
  return std::nullopt;
}

std::string Prompt() {
  return CurrentDirectoryShown() + ">";
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// "/C" or "/c", then a blank or the end of the tail.
bool IsRunSwitch(std::string_view tail) {
  return tail.size() >= 2 && tail[0] == '/' && AsciiUpper(tail[1]) == 'C' &&
         (tail.size() == 2 || IsBlank(tail[2]));
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view FirstWord(std::string_view text) {
  return text.substr(0, text.find_first_of(" \t"));
}

}  // namespace

LineOutcome RunLine(Personality personality, std::string_view line,
                    std::string_view environment_block, Output& console, Input& input) {
  std::vector<ParsedCommand> commands = ParseLine(personality, line, environment_block);
  // A remark is ignored whole, whatever it holds.
  if (!commands.empty() && EqualsIgnoringCase(commands.front().verb, "REM")) {
    return LineOutcome::Continue;
  }
  if (std::optional<std::string_view> error = LineError(commands)) {
    EmitLine(console, *error);
    return LineOutcome::Continue;
  }
  for (const ParsedCommand& command : commands) {
    if (RunParsedCommand(personality, command, console, input) == LineOutcome::Exit) {
      return LineOutcome::Exit;
    }
  }
  return LineOutcome::Continue;
}

void RunInteractive(Personality personality, std::string_view environment_block, Output& console) {
  Input input;
  while (true) {
    EmitText(console, Prompt());
    Flush(console);
    std::optional<std::string> line = NextLine(input);
    if (!line) {
      EmitLine(console, "");  // leave the last prompt on a line of its own
      return;
    }
    if (RunLine(personality, *line, environment_block, console, input) == LineOutcome::Exit) {
      return;
    }
    Flush(console);
  }
}

void RunTail(Personality personality, std::string_view tail,
             std::string_view (*environment_block)()) {
  size_t end = tail.find(kCarriageReturn);
  if (end != std::string_view::npos) tail.remove_suffix(tail.size() - end);
  std::string_view request = SkipBlanks(tail);
  Output console;
  if (request.empty()) {
    RunInteractive(personality, environment_block(), console);
  } else if (IsRunSwitch(request)) {
    Input input;
    std::string_view line = request;
    line.remove_prefix(2);
    bool names_variable = line.find('%') != std::string_view::npos;
    RunLine(personality, line, names_variable ? environment_block() : std::string_view(), console,
            input);
  } else if (SkipBlanks(request.substr(FirstWord(request).size())).empty() &&
             FirstWord(request) == "/?") {
    EmitText(console, HelpText(personality));
  } else {
    std::string_view word = FirstWord(request);
    std::string_view prefix = word[0] == '/' ? kInvalidSwitchPrefix : kInvalidParameterPrefix;
    EmitLine(console, std::string(prefix) + std::string(word));
  }
  Flush(console);
}

}  // namespace interp
