/*
 * Decides from the command tail whether a program prints a text and ends, or goes on to its run.
 * The options must be parsed first: OptionsOfTail records in `tail_taken` how much of the tail
 * they used, and AnswerUsageRequest skips that much before it classifies the rest. A request for
 * the usage text or the version is built as one string, written and followed by process
 * termination; any other tail returns to the caller. PELL_GNU_OPTIONS decides at compile time
 * whether the long options exist and which usage text is built.
 */
#include "programs/usage.h"

#include <algorithm>
#include <initializer_list>

#include "platform/dos/files.h"
#include "platform/dos/process.h"
#ifdef PELL_GNU_OPTIONS
#include "platform/dos/host/process_host.h"
#endif

#ifndef PELL_VERSION
#error "PELL_VERSION names the version the build makes"
#endif

namespace pell {
namespace {

constexpr char kBlank = ' ';
constexpr char kCarriageReturn = '\r';
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUsageSwitch = "/?";
#ifdef PELL_GNU_OPTIONS
constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kVersionOption = "--version";
constexpr std::string_view kDryRunOption = "--dry-run";
constexpr std::string_view kVerboseOption = "--verbose";
#endif

// The tail up to its carriage return, without the blanks before and after: blanks at the end
// pad a directory name, so `--help ` would name the same directory as `--help`.
std::string_view Request(std::string_view tail) {
  // Without a carriage return, find gives npos and substr keeps the whole tail.
  tail = tail.substr(0, tail.find(kCarriageReturn));
  size_t first = tail.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  // A non-blank exists here, so the backward search can't fail. For ` /? ` first is 1 and the last
  // non-blank is 2, so 2 + 1 - 1 = 2 characters remain.
  return tail.substr(first, tail.find_last_not_of(kBlank) + 1 - first);
}

// Ends every line with CR LF, the last one too; an empty string gives a blank line.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += kLineEnd;
  }
  return text;
}

}  // namespace

RunOptions OptionsOfTail(std::string_view command_tail) {
  RunOptions options;
#ifdef PELL_GNU_OPTIONS
  std::string_view tail = command_tail.substr(0, command_tail.find(kCarriageReturn));
  for (;;) {
    size_t word = tail.find_first_not_of(kBlank, options.tail_taken);
    if (word == std::string_view::npos) break;
    // The last word has no blank after it: find then gives npos, the largest size_t, and min turns
    // it into the tail's length.
    size_t end = std::min(tail.find(kBlank, word), tail.size());
    std::string_view option = tail.substr(word, end - word);
    if (option == kDryRunOption) {
      options.dry_run = true;
    } else if (option == kVerboseOption) {
      options.verbose = true;
    } else {
      // The first word that is no option ends the scan, so `--verbose` after a directory stays
      // part of the directory's name.
      break;
    }
    // Moves only past a recognised option. For ` --dry-run C:\X` the word starts at 1 and ends at
    // 10, so `tail_taken` stays 10 and the source keeps its leading blank.
    options.tail_taken = end;
  }
#else
  static_cast<void>(command_tail);
#endif
  return options;
}

TailRequest RequestOfTail(std::string_view command_tail) {
  std::string_view request = Request(command_tail);
  // The whole request must match: `/? X` is a run, not a request for help.
  if (request == kUsageSwitch) return TailRequest::Usage;
#ifdef PELL_GNU_OPTIONS
  if (request == kHelpOption) return TailRequest::Usage;
  if (request == kVersionOption) return TailRequest::Version;
#endif
  return TailRequest::Run;
}

#ifdef PELL_GNU_OPTIONS
// Where the README is: beside the running program as the install laid it out, whatever prefix
// the install was given; else (a program run from its build tree) where the build was
// configured to install it.
std::string DocumentDirectory() {
  std::string installed = dos::host::DirectoryFromExecutable(PELL_DOC_DIR_FROM_PROGRAM);
  return installed.empty() ? std::string(PELL_DOC_DIR) : installed;
}
#endif

std::string VersionText(const ProgramFacts& program) {
  return std::string(program.command) + " " + PELL_VERSION + std::string(kLineEnd);
}

std::string UsageText(const ProgramFacts& program) {
  std::string command(program.command);
  // The strings joined with + below are temporaries that Lines sees only as views; they live until
  // the return expression is complete, so Lines must copy them and keep no view.
  return VersionText(program) +
         Lines({
             "Moves every zero-byte file of a directory into the current directory.",
             "",
#ifdef PELL_GNU_OPTIONS
             "Usage: " + command + " [--dry-run] [--verbose] SOURCE-DIRECTORY",
             "",
             "Start it from the directory that is to receive the files. The command line",
             "after the options is the source directory; an empty one is \\, the root of C:.",
#else
             "Usage: " + command + " SOURCE-DIRECTORY",
             "",
             "Start it from the directory that is to receive the files. The whole command",
             "line is the source directory; an empty one is \\, the root of drive C:.",
#endif
             "It has " + std::string(program.interpreter) +
                 " list the source into DIR1.LST, creates an empty file here",
             "for each zero-byte file listed and has the interpreter delete that source file.",
             "Exit status: 0 every file moved, 2 some left in the source, 1 an error.",
             "",
#ifdef PELL_GNU_OPTIONS
             "  " + command + " /?, --help   this text",
             "  " + command + " --version    the version",
             "  --dry-run            lists what would move and why not; moves nothing",
             "  --verbose            names each file moved or passed over on standard error",
             "  " + command + " ./--help     moves the files of a directory called --help",
             "                       (./--dry-run one called --dry-run, and so on)",
             "",
             "On Linux, C: is the host root: " + command + " /tmp/src moves from /tmp/src.",
             "Manual: man " + command + "    README: " + DocumentDirectory() + "/README.md",
#else
             "  " + command + " /?   this text",
             "",
             "README: DOC\\PELLAXO\\README.TXT",
#endif
         });
}

void AnswerUsageRequest(const ProgramFacts& program, const RunOptions& options) {
  // `options` must come from this same tail, since `tail_taken` is an offset into it. After
  // `--dry-run /?` only ` /?` is left, which still asks for the usage text.
  TailRequest request = RequestOfTail(dos::CommandTail().substr(options.tail_taken));
  if (request == TailRequest::Run) return;
  std::string text = request == TailRequest::Usage ? UsageText(program) : VersionText(program);
  (void)dos::Write(dos::kStandardOutput, text.data(), static_cast<uint16_t>(text.size()));
  dos::Terminate(0);
}

}  // namespace pell
