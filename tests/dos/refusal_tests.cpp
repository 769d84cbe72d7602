// What the DOS programs refuse, under DOSBox, judged against the Linux build: the same
// report but for the error location, ERRORLEVEL 1, and nothing on the disk changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dos/support/dosbox.h"
#include "dos/support/paired_run.h"

namespace {

using namespace dos_testing;
using ::testing::HasSubstr;

struct Refusal {
  std::string label;
  std::vector<File> files;
  std::string tail = "..\\SRC";
  std::string comspec;
  std::string message;  // what the Linux report says, so the fixture is known to refuse
};

// A source directory of 100 characters as the program writes it (with its backslash):
// longer than any listing command of 124 characters can hold, for either program.
std::string LongTail() {
  std::string tail = "..\\SRC";
  while (tail.size() + 9 < 100) tail += "\\ABCDEFGH";
  while (tail.size() < 99) tail += "X";
  return tail;
}
std::vector<File> LongTailFiles() {
  std::string path = LongTail().substr(3);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return {{path + "/", ""}, {"SRC/A.TXT", ""}};
}

const std::vector<Refusal>& Refusals() {
  static const std::vector<Refusal> kRefusals = {
      {"DIR1.LST present",
       {{"SRC/A.TXT", ""}, {"DEST/DIR1.LST", "mine"}},
       "..\\SRC",
       "",
       "File already exists"},
      {"source is the current directory",
       {{"DEST/A.TXT", ""}},
       ".",
       "",
       "Source is the current directory"},
      {"source is the current directory by another way",
       {{"DEST/A.TXT", ""}},
       "..\\DEST",
       "",
       "Source is the current directory"},
      {"target too long for the command", LongTailFiles(), LongTail(), "", "Illegal function call"},
      {"COMSPEC names no file",
       {{"SRC/A.TXT", ""}},
       "..\\SRC",
       "C:\\NO\\SUCH.COM",
       "Illegal function call"},
  };
  return kRefusals;
}

TEST(DosRefusal, ReportLikeLinux_ErrorLevelOne_NothingChanged) {
  SKIP_WITHOUT_DOS_BUILD();
  std::vector<PairedCase> cases;
  std::map<std::string, std::string> messages;  // by the case's label
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    for (const Refusal& refusal : Refusals()) {
      PairedCase c = CaseOf(program, refusal.label, refusal.files);
      c.tail = refusal.tail;
      c.comspec = refusal.comspec;
      messages[c.label] = refusal.message;
      cases.push_back(c);
    }
  }
  CheckEachCase(cases, [&](const PairedCase& c, const PairedResult& result) {
    ASSERT_THAT(result.linux_report, HasSubstr(messages.at(c.label) + " in module"));
    ExpectRefusedLikeLinux(c, result);
  });
}

// An interpreter whose listing names fewer zero-byte files than the source holds: DOSBox's own
// shell, whose DIR refuses /A:-D-H-S, and the stand-in of the other dialect. The program's own
// search of the source sees it, and the run ends with "File not found", ERRORLEVEL 1, before
// anything is made; the claimed DIR1.LST goes with the end. No Linux run has these
// interpreters, so the DOS run is judged on its own: its report up to the error is the Linux
// report's head.
TEST(DosRefusal, ListingNotWhole_FileNotFound_ErrorLevelOne) {
  SKIP_WITHOUT_DOS_BUILD();
  std::vector<PairedCase> cases;
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    const DosProgram& other = program.name == kPellaxo.name ? kPelluxo : kPellaxo;
    for (const auto& [label, comspec] :
         {std::pair{std::string("DOSBox's own shell"), std::string("Z:\\COMMAND.COM")},
          std::pair{std::string("the other dialect's stand-in"), "D:\\" + other.interpreter}}) {
      PairedCase c = CaseOf(program, label, {{"SRC/A.TXT", ""}, {"SRC/B.TXT", ""}});
      c.comspec = comspec;
      cases.push_back(c);
    }
  }
  CheckEachCase(cases, [](const PairedCase& c, const PairedResult& result) {
    EXPECT_THAT(result.dos_report, HasSubstr("FINDING 0-Byte Files.  This may take a while."));
    EXPECT_THAT(result.dos_report,
                HasSubstr("\r\nFile not found in module " + c.program.name + "  at address "));
    EXPECT_EQ(result.dos_level, 1);
    EXPECT_EQ(result.dos_after, result.before);
  });
}

// A source that does not exist ends the run with "Path not found", as on Linux, and leaves
// the destination as it was.
TEST(DosRefusal, MissingSource_MovesNothingLikeLinux) {
  SKIP_WITHOUT_DOS_BUILD();
  CheckEachCase(ForBothPrograms([](const DosProgram& program) {
                  PairedCase c = CaseOf(program, "missing source", {{"DEST/A.TXT", ""}});
                  c.tail = "..\\NOSUCH";
                  return c;
                }),
                [](const PairedCase& c, const PairedResult& result) {
                  EXPECT_THAT(result.linux_report, HasSubstr("Path not found in module"));
                  ExpectRefusedLikeLinux(c, result);
                });
}

}  // namespace
