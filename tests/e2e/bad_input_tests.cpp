// Both programs given odd, hostile or impossible source directories, inside a sandbox whose
// every entry (type, mode, size, bytes, link target) is compared before and after each run:
// a run may only take zero-byte files out of the source and put empty files into the
// destination, and must say exactly what it did on redirected standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/support/report.h"
#include "e2e/support/snapshot.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::Entry;
using testing_support::ExpectErrorReport;
using testing_support::FullReport;
using testing_support::kDeleting;
using testing_support::kFinding;
using testing_support::kMoving;
using testing_support::kPellaxo;
using testing_support::kPelluxo;
using testing_support::Program;
using testing_support::ReadFile;
using testing_support::ReportHead;
using testing_support::ReportTail;
using testing_support::RunProgram;
using testing_support::Snapshot;
using testing_support::TakeSnapshot;
using testing_support::TargetOf;
using testing_support::TempDir;
using testing_support::Upper;
using testing_support::WriteFile;
using Changes = std::vector<std::string>;

constexpr size_t kMaxTail = 127;  // DOS keeps this much of the command line after the name

// What a run did to the sandbox, one line per entry: "- gone", "+ new" (empty file),
// "+ new (data)", "+ new (not a file)", "~ changed"; sorted.
Changes Difference(const Snapshot& before, const Snapshot& after) {
  Changes changes = {};
  for (const auto& [path, entry] : before) {
    auto now = after.find(path);
    if (now == after.end()) {
      changes.push_back("- " + path);
    } else if (!(now->second == entry)) {
      changes.push_back("~ " + path);
    }
  }
  for (const auto& [path, entry] : after) {
    if (before.contains(path)) continue;
    std::string note = entry.type != fs::file_type::regular ? " (not a file)"
                       : entry.content.empty()              ? ""
                                                            : " (data)";
    changes.push_back("+ " + path + note);
  }
  std::sort(changes.begin(), changes.end());
  return changes;
}

// A source and a destination among bystanders: files beside, above and below the source,
// a file DOS cannot see, a read-only file, a directory of bytes from 80h, and a link to the
// destination.
struct Sandbox {
  TempDir root;
  fs::path source = root.path() / "srcdir";
  fs::path destination = root.path() / "destdir";
  Sandbox() {
    fs::create_directories(source / "SUB");
    fs::create_directory(destination);
    fs::create_directories(root.path() / "side" / "deep");
    fs::create_directory(root.path() / "S\xe9\x80");
    WriteFile(source / "EMPTY.TXT", "");
    WriteFile(source / "B.TXT", "");
    WriteFile(source / "DATA.BIN", std::string("data\r\n\x1a\0tail", 12));
    WriteFile(source / "a-long-host-name.text", "");
    WriteFile(source / "RO.TXT", "read only");
    fs::permissions(source / "RO.TXT", fs::perms::owner_read | fs::perms::group_read);
    WriteFile(source / "SUB" / "INNER.TXT", "");
    WriteFile(root.path() / "TOP.TXT", "");
    WriteFile(root.path() / "side" / "KEEP", "keep");
    WriteFile(root.path() / "side" / "Z.TXT", "");
    WriteFile(root.path() / "side" / "deep" / "X.TXT", "");
    WriteFile(root.path() / "S\xe9\x80" / "\x82\x8a.TXT", "");
    WriteFile(root.path() / "S\xe9\x80" / "DATA", "x");
    fs::create_directory_symlink(destination, root.path() / "here");
  }
};

// The zero-byte files of srcdir, moved.
const Changes kMovedSource = {"+ destdir/B.TXT", "+ destdir/EMPTY.TXT", "- srcdir/B.TXT",
                              "- srcdir/EMPTY.TXT"};

// {R} is the sandbox root as a host path, {U} the same in upper case.
std::string Fill(std::string text, const fs::path& root) {
  for (auto [mark, value] : {std::pair{std::string("{R}"), root.string()},
                             std::pair{std::string("{U}"), Upper(root.string())}}) {
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 3, value);
  }
  return text;
}

// Started in the destination, COMSPEC unset: the interpreter beside the program runs.
std::string RunIn(const Sandbox& sandbox, const Program& program,
                  const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  testing_support::Left left = testing_support::Left::None) {
  testing_support::ProgramRun run;
  run.path = BuiltProgram(program.file);
  run.args = args;
  run.working_directory = sandbox.destination;
  run.environment = testing_support::EnvironmentWith(
      testing_support::EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"}), env);
  testing_support::RunResult result = RunProgram(run);
  EXPECT_EQ(result.exit_code, testing_support::ExitCodeOfReport(result.output, left))
      << result.error_output;
  EXPECT_EQ(result.error_output, "");
  return result.output;
}

enum class Ending { Report, ErrorBeforeListing, ErrorInCreatePhase };

struct BadInputCase {
  std::string label;
  Program program;
  std::vector<std::string> args;  // {R}: sandbox root
  std::string target;             // {U}: sandbox root in upper case
  Ending ending;
  int moved = 0;        // Report: the count line
  std::string message = "";  // the errors: the message of the report
  Changes changes = {};
  std::vector<std::string> env = {};
};

std::string Printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

TEST(BadInput, EachRunSaysWhatItDidAndTouchesNothingElse) {
  // A source that is no directory (missing, a file, a device, a wildcard, a command smuggled into
  // the name) ends the run before the listing: it would otherwise pass for an empty directory.
  const std::vector<BadInputCase> cases = {
      {"tab inside the tail",
       kPellaxo,
       {"{R}/srcdir\tX"},
       "{U}/SRCDIR\tX\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"tab first",
       kPelluxo,
       {"\t{R}/srcdir"},
       "\t{U}/SRCDIR\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"escape",
       kPelluxo,
       {"{R}/srcdir\x1b"},
       "{U}/SRCDIR\x1b\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"control-A",
       kPellaxo,
       {"{R}/srcdir\x01"},
       "{U}/SRCDIR\x01\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"bytes from 80h, no such directory",
       kPellaxo,
       {"{R}/srcdir\x80\xe9\xff"},
       "{U}/SRCDIR\x80\xe9\xff\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"bytes from 80h keep their case",
       kPelluxo,
       {"{R}/s\xe9\x80"},
       "{U}/S\xe9\x80\\",
       Ending::Report,
       1,
       "",
       {"+ destdir/\x82\x8a.TXT", "- S\xe9\x80/\x82\x8a.TXT"}},
      {"missing directory",
       kPellaxo,
       {"{R}/missing"},
       "{U}/MISSING\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"missing directory",
       kPelluxo,
       {"{R}/missing"},
       "{U}/MISSING\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"a file as the directory",
       kPellaxo,
       {"{R}/srcdir/DATA.BIN"},
       "{U}/SRCDIR/DATA.BIN\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"a file as the directory",
       kPelluxo,
       {"{R}/srcdir/DATA.BIN"},
       "{U}/SRCDIR/DATA.BIN\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"no drive D:",
       kPellaxo,
       {"D:\\X"},
       "D:\\X\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"no drive D:",
       kPelluxo,
       {"d:\\x"},
       "D:\\X\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"NUL", kPellaxo, {"NUL"}, "NUL\\", Ending::ErrorBeforeListing, 0, "Path not found"},
      {"NUL", kPelluxo, {"nul"}, "NUL\\", Ending::ErrorBeforeListing, 0, "Path not found"},
      {"wildcard in the directory",
       kPellaxo,
       {"{R}/s?cdir"},
       "{U}/S?CDIR\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"two words are one directory",
       kPelluxo,
       {"{R}/srcdir", "x"},
       "{U}/SRCDIR X\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"dot-dot parts",
       kPellaxo,
       {"{R}/srcdir/../srcdir"},
       "{U}/SRCDIR/../SRCDIR\\",
       Ending::Report,
       2,
       "",
       kMovedSource},
      {"dot-dot parts",
       kPelluxo,
       {"{R}/side/..\\srcdir"},
       "{U}/SIDE/..\\SRCDIR\\",
       Ending::Report,
       2,
       "",
       kMovedSource},
      {"relative to the destination",
       kPellaxo,
       {"..\\srcdir"},
       "..\\SRCDIR\\",
       Ending::Report,
       2,
       "",
       kMovedSource},
      {"link to the current directory",
       kPellaxo,
       {"{R}/here"},
       "{U}/HERE\\",
       Ending::ErrorBeforeListing,
       0,
       "Source is the current directory"},
      {"link to the current directory",
       kPelluxo,
       {"{R}/here/"},
       "{U}/HERE/\\",
       Ending::ErrorBeforeListing,
       0,
       "Source is the current directory"},
      {"pipe into a delete",
       kPellaxo,
       {"{R}/srcdir|DEL {R}/side/KEEP"},
       "{U}/SRCDIR|DEL {U}/SIDE/KEEP\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"redirection onto a bystander",
       kPellaxo,
       {"{R}/srcdir>{R}/side/KEEP"},
       "{U}/SRCDIR>{U}/SIDE/KEEP\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"NDOS command separator",
       kPelluxo,
       {"{R}/srcdir^DEL {R}/side/KEEP"},
       "{U}/SRCDIR^DEL {U}/SIDE/KEEP\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"NDOS variable",
       kPelluxo,
       {"{R}/srcdir%PATH%"},
       "{U}/SRCDIR%PATH%\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      // The plain interpreter has no way to write a quote inside a quoted word.
      {"quote",
       kPellaxo,
       {"{R}/srcdir\"x"},
       "{U}/SRCDIR\"X\\",
       Ending::ErrorBeforeListing,
       0,
       "Bad file name"},
      {"quote",
       kPelluxo,
       {"{R}/srcdir\"x"},
       "{U}/SRCDIR\"X\\",
       Ending::ErrorBeforeListing,
       0,
       "Path not found"},
      {"destination refuses creating",
       kPellaxo,
       {"{R}/srcdir"},
       "{U}/SRCDIR\\",
       Ending::ErrorInCreatePhase,
       0,
       "Path/File access error",
       {},
       {"PELL_SCRIPTED_DOS=createnew@destdir=5"}},
      {"destination refuses opening",
       kPelluxo,
       {"{R}/srcdir"},
       "{U}/SRCDIR\\",
       Ending::ErrorInCreatePhase,
       0,
       "Path/File access error",
       {},
       {"PELL_SCRIPTED_DOS=open@destdir=5"}},
  };
  for (const BadInputCase& c : cases) {
    SCOPED_TRACE(c.label + " (" + c.program.name + ")");
    Sandbox sandbox;
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(Fill(arg, sandbox.root.path()));
    std::string target = Fill(c.target, sandbox.root.path());
    Snapshot before = TakeSnapshot(sandbox.root.path());

    std::string output = RunIn(sandbox, c.program, args, c.env);

    switch (c.ending) {
      case Ending::Report:
        EXPECT_EQ(Printable(output), Printable(FullReport(c.program, target, c.moved)));
        break;
      case Ending::ErrorBeforeListing:
        ExpectErrorReport(output, ReportHead(target), c.program, c.message);
        break;
      case Ending::ErrorInCreatePhase:
        ExpectErrorReport(output, ReportHead(target) + std::string(kFinding) + std::string(kMoving),
                          c.program, c.message);
        break;
    }
    EXPECT_EQ(Difference(before, TakeSnapshot(sandbox.root.path())), c.changes);
  }
}

// DOS keeps 127 bytes of the command line; what stands after them never reaches the program.
TEST(BadInput, TailIsCutAt127Bytes) {
  for (const Program& program : {kPellaxo, kPelluxo}) {
    Sandbox sandbox;
    std::string source = sandbox.source.string();
    ASSERT_LT(source.size(), kMaxTail - 1);
    // Leading blanks are skipped, so the cut falls right behind the source's name.
    std::string padded = std::string(kMaxTail - 1 - source.size(), ' ') + source;
    Snapshot before = TakeSnapshot(sandbox.root.path());
    std::string output = RunIn(sandbox, program, {padded + "/../side"});
    EXPECT_EQ(output, FullReport(program, TargetOf(source), 2));
    EXPECT_EQ(Difference(before, TakeSnapshot(sandbox.root.path())), kMovedSource);
  }
}

TEST(BadInput, TailOf127BytesIsTooLongForTheListingCommand) {
  for (const Program& program : {kPellaxo, kPelluxo}) {
    Sandbox sandbox;
    std::string source = sandbox.source.string() + "/";
    std::string longest = source + std::string(kMaxTail - 1 - source.size(), 'd');
    // Too long is too long, whether the directory is there or not.
    for (bool exists : {false, true}) {
      if (exists) fs::create_directory(longest);
      Snapshot before = TakeSnapshot(sandbox.root.path());
      for (const std::string& arg : {longest, longest + "EXTRA"}) {
        std::string output = RunIn(sandbox, program, {arg});
        ExpectErrorReport(output, ReportHead(TargetOf(longest)), program, "Illegal function call");
      }
      EXPECT_EQ(Difference(before, TakeSnapshot(sandbox.root.path())), Changes{});
    }
  }
}

// Every character that either interpreter acts on, inside the source's own name: a delete
// command cut at it would name the bystander directory "side" and empty it. A name with a
// control character (NDOS's escape character Ctrl-X) is no DOS name at all: not found, before
// any command is sent.
TEST(BadInput, SourceNamedWithInterpreterCharactersDeletesOnlyItsOwnFiles) {
  for (const Program& program : {kPellaxo, kPelluxo}) {
    for (std::string name : {"side x", "side;x", "side,x", "side=x", "side^x", "side%x%",
                             "side`x", "side&x", "side>x", "side\x18x"}) {
      SCOPED_TRACE(Printable(name) + " (" + program.name + ")");
      Sandbox sandbox;
      fs::create_directory(sandbox.root.path() / name);
      WriteFile(sandbox.root.path() / name / "E.TXT", "");
      WriteFile(sandbox.root.path() / name / "F.TXT", "full");
      Snapshot before = TakeSnapshot(sandbox.root.path());
      fs::path source = sandbox.root.path() / name;
      std::string output = RunIn(sandbox, program, {source.string()});
      if (name.find('\x18') != std::string::npos) {
        ExpectErrorReport(output, ReportHead(TargetOf(source.string())), program, "Path not found");
        EXPECT_EQ(Difference(before, TakeSnapshot(sandbox.root.path())), Changes{});
        continue;
      }
      EXPECT_EQ(Printable(output), Printable(FullReport(program, TargetOf(source.string()), 1)));
      EXPECT_EQ(Difference(before, TakeSnapshot(sandbox.root.path())),
                (Changes{"+ destdir/E.TXT", "- " + name + "/E.TXT"}));
    }
  }
}

// Files that cannot be deleted: the interpreter says so for each delete and the run goes on,
// so the source keeps them beside their new copies.
TEST(BadInput, UndeletableSourceKeepsItsFilesAndTheRunGoesOn) {
  for (const Program& program : {kPellaxo, kPelluxo}) {
    Sandbox sandbox;
    Snapshot before = TakeSnapshot(sandbox.root.path());
    std::string output = RunIn(sandbox, program, {sandbox.source.string()},
                               {"PELL_SCRIPTED_DOS=delete@srcdir=5"}, testing_support::Left::Files);
    std::string target = TargetOf(sandbox.source.string());
    EXPECT_EQ(output, ReportHead(target) + std::string(kFinding) + std::string(kMoving) +
                          std::string(kDeleting) + "Access denied\r\nAccess denied\r\n" +
                          ReportTail(program, 0));  // nothing was moved: both sources stand
    EXPECT_EQ(Difference(before, TakeSnapshot(sandbox.root.path())),
              (Changes{"+ destdir/B.TXT", "+ destdir/EMPTY.TXT"}));
  }
}

// The file DOS named for the look at the current directory (eight hexadecimal digits), as
// "(probe)", so that a test can expect it where a scripted DOS refuses its removal.
Changes WithProbeNamed(Changes changes) {
  for (std::string& change : changes) {
    size_t slash = change.rfind('/');
    std::string name = change.substr(slash + 1);
    if (name.size() == 8 && name.find_first_not_of("0123456789ABCDEF") == std::string::npos) {
      change = change.substr(0, slash + 1) + "(probe)";
    }
  }
  std::sort(changes.begin(), changes.end());
  return changes;
}

// No delete at all succeeds: the listing file stays too, and says so in its own place; so does
// the file made to look at the current directory through the source, whose removal DOS refuses
// as well.
TEST(BadInput, NothingDeletableLeavesTheListingFileAsWell) {
  Sandbox sandbox;
  Snapshot before = TakeSnapshot(sandbox.root.path());
  std::string output = RunIn(sandbox, kPelluxo, {sandbox.source.string()},
                             {"PELL_SCRIPTED_DOS=delete=5"}, testing_support::Left::Files);
  std::string target = TargetOf(sandbox.source.string());
  EXPECT_EQ(output, ReportHead(target) + std::string(kFinding) + "Access denied\r\n" +
                        std::string(kMoving) + std::string(kDeleting) +
                        "Access denied\r\nAccess denied\r\n" + ReportTail(kPelluxo, 0));
  EXPECT_EQ(WithProbeNamed(Difference(before, TakeSnapshot(sandbox.root.path()))),
            (Changes{"+ destdir/(probe)", "+ destdir/B.TXT", "+ destdir/DIR1.LST (data)",
                     "+ destdir/EMPTY.TXT"}));
}

// The interpreter cannot write the listing: the program finds no listing file to read.
TEST(BadInput, ListingThatCannotBeWrittenIsFileNotFound) {
  Sandbox sandbox;
  Snapshot before = TakeSnapshot(sandbox.root.path());
  std::string output =
      RunIn(sandbox, kPellaxo, {sandbox.source.string()}, {"PELL_SCRIPTED_DOS=create=5"});
  std::string target = TargetOf(sandbox.source.string());
  ExpectErrorReport(output, ReportHead(target) + "File creation error\r\n" + std::string(kFinding),
                    kPellaxo, "File not found");
  EXPECT_EQ(Difference(before, TakeSnapshot(sandbox.root.path())), Changes{});
}

}  // namespace
