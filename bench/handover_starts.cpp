// One start of each command, timed the way a move starts it: through the same EXEC service the
// programs call (vfork and execve, the environment block, the interpreter found by its DOS
// path), and for a delete with the file handed over exactly as the delete phase hands it: the
// look at the listed file, the pin of the next delete, the command the dialect's text makes.
// What a move does around the start (the file's creation, the looks) is left out of the timing.
//
//   handover_starts SOURCE ROUNDS PER_ROUND NOOP COMMAND_COM NDOS_COM [NOOP...]
//
// Run in the destination directory. SOURCE is the source directory's host path, read as the
// programs read their argument; NOOP, COMMAND_COM and NDOS_COM are host paths; further NOOPs are
// more no-ops to time beside the first (other C libraries' start-ups). In each round every
// command starts PER_ROUND times after 20 starts not counted, in an order that rotates from
// round to round; prints each command's median, and each one's ratio to the first no-op's
// median of the same round: median, minimum and maximum over the rounds.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "mover/command_text.h"
#include "mover/target_directory.h"
#include "platform/dos/delete_handover.h"
#include "platform/dos/directory.h"
#include "platform/dos/exec.h"
#include "platform/dos/host/process_host.h"
#include "platform/dos/process.h"
#include "shell/run_command.h"

extern char** environ;

namespace {

constexpr int kUncountedStarts = 20;
constexpr std::string_view kFileName = "F00001.DAT";

struct Command {
  std::string label;
  std::string program;                          // its DOS path
  std::string environment;                      // the block its EXEC hands on
  std::string text;                             // for an interpreter, the text after "/C "
  std::optional<pell::ListingDialect> deletes;  // a delete of the source's file, handed over
  bool unlinks_first = false;  // the source's file unlinked by this process, then the start
  std::vector<double> times;   // seconds, every counted start
  std::vector<double> ratios;  // its round's median against the no-op's
};

Command Named(std::string label, std::string program, std::string environment, std::string text,
              std::optional<pell::ListingDialect> deletes = std::nullopt) {
  Command command;
  command.label = std::move(label);
  command.program = std::move(program);
  command.environment = std::move(environment);
  command.text = std::move(text);
  command.deletes = deletes;
  return command;
}

std::string DosPath(const std::string& host_path) {
  std::string dos = "C:" + host_path;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

// The block a program hands its interpreter: this process's entries with a COMSPEC naming it.
std::string BlockNaming(const std::string& interpreter) {
  std::vector<std::string> entries{"COMSPEC=" + DosPath(interpreter)};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).starts_with("COMSPEC=")) continue;
    entries.emplace_back(*entry);
  }
  std::vector<const char*> pointers;
  for (const std::string& entry : entries) pointers.push_back(entry.c_str());
  pointers.push_back(nullptr);
  return dos::host::BuildEnvironmentBlock(pointers.data(), "", "");
}

double Seconds(const timespec& from, const timespec& to) {
  return static_cast<double>(to.tv_sec - from.tv_sec) +
         static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "handover_starts: %s\n", what.c_str());
  std::exit(1);
}

struct Source {
  std::string host_file;
  std::string target;  // the target directory, as the program reads it from its argument
  dos::FileIdentity identity;
};

// The delete command of the source's file, as the delete phase composes it.
std::string DeleteText(pell::ListingDialect dialect, const Source& source) {
  std::optional<std::string> text = pell::ComposeDeleteCommand(dialect, source.target, kFileName);
  if (!text) Fail("no delete command for " + source.target + std::string(kFileName));
  return *text;
}

// One start; for a delete, the file made again and handed over first, and found gone after.
double Start(const Command& command, const Source& source) {
  if (command.deletes || command.unlinks_first) {
    int made = open(source.host_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (made < 0) Fail("cannot make " + source.host_file);
    close(made);
  }
  if (command.deletes) {
    std::string path = source.target + std::string(kFileName);
    if (!dos::LookAtListedFile(path, source.identity) || !dos::PinNextDelete(path)) {
      Fail("the look before the delete of " + path + " failed");
    }
  }
  std::string tail = pell::BuildInterpreterTail(command.text);
  dos::host::SetEnvironmentBlock(command.environment);
  dos::ExecParameters parameters;
  parameters.command_tail = tail;
  timespec began, ended;
  clock_gettime(CLOCK_MONOTONIC, &began);
  if (command.unlinks_first && unlink(source.host_file.c_str()) != 0) Fail("cannot unlink");
  dos::DosResult<void> ran = dos::Exec(command.program, parameters);
  clock_gettime(CLOCK_MONOTONIC, &ended);
  if (!ran) Fail("cannot start " + command.program);
  if (command.deletes && access(source.host_file.c_str(), F_OK) == 0) {
    Fail(command.label + " did not delete the file");
  }
  return Seconds(began, ended);
}

void Report(std::FILE* out, const std::vector<Command>& commands, int rounds, int per_round) {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::fprintf(out, "load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  std::fprintf(out, "%d starts of each command over %d rounds\n", rounds * per_round, rounds);
  std::vector<const Command*> sorted;
  for (const Command& command : commands) sorted.push_back(&command);
  std::sort(sorted.begin(), sorted.end(),
            [](const Command* a, const Command* b) { return Median(a->times) < Median(b->times); });
  for (const Command* command : sorted) {
    std::fprintf(out, "%-44s %7.1f us  ratio to the no-op: median %.2f, min %.2f, max %.2f\n",
                 command->label.c_str(), Median(command->times) * 1e6, Median(command->ratios),
                 *std::min_element(command->ratios.begin(), command->ratios.end()),
                 *std::max_element(command->ratios.begin(), command->ratios.end()));
  }
  for (const Command& command : commands) {
    if (!command.deletes) continue;
    std::string shown;
    for (char c : command.text) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
      shown += static_cast<unsigned char>(c) < 0x20 ? std::string(escaped) : std::string(1, c);
    }
    std::fprintf(out, "  %s sends: %s\n", command.label.c_str(), shown.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    Fail("usage: handover_starts SOURCE ROUNDS PER_ROUND NOOP COMMAND_COM NDOS_COM [NOOP...]");
  }
  dos::StartProcess(1, argv, "command.com");
  const int rounds = std::atoi(argv[2]), per_round = std::atoi(argv[3]);
  Source source;
  source.host_file = std::string(argv[1]) + "/" + std::string(kFileName);
  source.target = pell::TargetDirectoryFromTail(argv[1]);
  dos::DosResult<dos::FileIdentity> identity = dos::DirectoryIdentity(source.target);
  if (!identity) Fail("no source directory " + source.target);
  source.identity = identity.value();

  const std::string noop = argv[4], command_com = argv[5], ndos_com = argv[6];
  std::vector<Command> commands;
  commands.push_back(Named("static no-op, assembly", DosPath(noop), BlockNaming(command_com), ""));
  // The floor's delete of a file: its unlink, and the start of the no-op that stands for the
  // interpreter.
  commands.push_back(Named("unlink and static no-op (the floor's delete)", DosPath(noop),
                           BlockNaming(command_com), ""));
  commands.back().unlinks_first = true;
  for (int extra = 7; extra < argc; ++extra) {
    std::string name = argv[extra];
    commands.push_back(Named("static no-op, " + name.substr(name.rfind('/') + 1), DosPath(name),
                             BlockNaming(command_com), ""));
  }
  commands.push_back(
      Named("pellaxo's DEL of a file (command.com)", DosPath(command_com), BlockNaming(command_com),
            DeleteText(pell::ListingDialect::Plain, source), pell::ListingDialect::Plain));
  commands.push_back(Named("pelluxo's DEL of a file (ndos.com)", DosPath(ndos_com),
                           BlockNaming(ndos_com), DeleteText(pell::ListingDialect::Ndos, source),
                           pell::ListingDialect::Ndos));
  commands.push_back(Named("command.com /C REM, its start and end alone", DosPath(command_com),
                           BlockNaming(command_com), "REM"));
  commands.push_back(Named("command.com /C DEL NOSUCH.FIL", DosPath(command_com),
                           BlockNaming(command_com), "DEL NOSUCH.FIL"));

  // What the commands write goes nowhere; the report goes where standard output went.
  std::FILE* report = fdopen(dup(STDOUT_FILENO), "w");
  int nowhere = open("/dev/null", O_WRONLY);
  if (report == nullptr || nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0) Fail("no /dev/null");
  close(nowhere);
  for (int round = 0; round < rounds; ++round) {
    std::vector<double> medians(commands.size());
    for (size_t turn = 0; turn < commands.size(); ++turn) {
      size_t at = (turn + static_cast<size_t>(round)) % commands.size();
      for (int start = 0; start < kUncountedStarts; ++start) Start(commands[at], source);
      std::vector<double> these;
      for (int start = 0; start < per_round; ++start) these.push_back(Start(commands[at], source));
      commands[at].times.insert(commands[at].times.end(), these.begin(), these.end());
      medians[at] = Median(these);
    }
    for (size_t at = 0; at < commands.size(); ++at) {
      commands[at].ratios.push_back(medians[at] / medians[0]);
    }
  }
  Report(report, commands, rounds, per_round);
}
