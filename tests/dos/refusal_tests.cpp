// What the DOS programs refuse, under DOSBox, judged against the Linux build: the same
// report but for the error location, ERRORLEVEL 1, and nothing on the disk changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/support/dosbox.h"
#include "dos/support/paired_run.h"

namespace {

using namespace dos_testing;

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
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    for (const Refusal& refusal : Refusals()) {
      PairedCase c;
      c.label = program.name + ": " + refusal.label;
      c.program = program;
      c.files = refusal.files;
      c.tail = refusal.tail;
      c.comspec = refusal.comspec;
      cases.push_back(c);
    }
  }
  DosBox dosbox;
  std::string failure;
  const std::vector<PairedResult> results = RunPaired(dosbox, cases, &failure);
  ASSERT_EQ(failure, "");
  for (size_t i = 0; i < cases.size(); ++i) {
    const Refusal& refusal = Refusals()[i % Refusals().size()];
    ASSERT_NE(results[i].linux_report.find(refusal.message + " in module"), std::string::npos)
        << cases[i].label << "\n"
        << results[i].linux_report;
    ExpectSameAsLinux(results[i], cases[i].label);
    EXPECT_EQ(results[i].dos_level, 1) << cases[i].label;
    EXPECT_EQ(results[i].dos_after, results[i].before) << cases[i].label;
  }
}

// A source that does not exist is no refusal: the listing names no file, and the run ends
// normally having moved none.
TEST(DosRefusal, MissingSource_MovesNothingLikeLinux) {
  SKIP_WITHOUT_DOS_BUILD();
  std::vector<PairedCase> cases;
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    PairedCase c;
    c.label = program.name + ": missing source";
    c.program = program;
    c.files = {{"DEST/A.TXT", ""}};
    c.tail = "..\\NOSUCH";
    cases.push_back(c);
  }
  DosBox dosbox;
  std::string failure;
  const std::vector<PairedResult> results = RunPaired(dosbox, cases, &failure);
  ASSERT_EQ(failure, "");
  for (size_t i = 0; i < cases.size(); ++i) {
    ExpectSameAsLinux(results[i], cases[i].label);
    EXPECT_EQ(results[i].dos_after, results[i].before) << cases[i].label;
  }
}

}  // namespace
