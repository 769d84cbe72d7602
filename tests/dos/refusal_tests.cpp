// What the DOS programs refuse, under DOSBox, judged against the Linux build: the same
// report but for the error location, ERRORLEVEL 1, and nothing on the disk changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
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

// The disassembly line of the instruction in the DOS program's ELF file that ends at `offset`
// of its code: the call whose return address the error location names. "" when none ends there.
std::string InstructionEndingAt(const DosProgram& program, uint16_t offset) {
  const fs::path elf = DosBuildDir() / (program.executable + ".elf");
  const std::string command = "objdump -d -m i386 -M i8086 '" + elf.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return "";
  std::string line;
  for (int c = fgetc(pipe.get()); c != EOF; c = fgetc(pipe.get())) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    // "    41b:\t67 66 8d 44 24 1c    \tlea ...": the address, the bytes, the instruction.
    const size_t colon = line.find(":\t");
    const size_t bytes_end = colon == std::string::npos ? colon : line.find('\t', colon + 2);
    if (bytes_end != std::string::npos) {
      const unsigned long address = std::stoul(line.substr(0, colon), nullptr, 16);
      const std::string bytes = line.substr(colon + 2, bytes_end - colon - 2);
      const size_t length = (bytes.find_last_not_of(' ') + 1) / 3 + 1;
      if (address + length == offset) return line.substr(bytes_end + 1);
    }
    line.clear();
  }
  return "";
}

// The error location's offset is the return address of the failing step's own call, not of
// the call that names the step before it: the instruction just before it calls the step's
// function.
TEST(DosRefusal, ErrorLocation_ReturnAddressOfTheStepsCall) {
  SKIP_WITHOUT_DOS_BUILD();
  struct Place {
    std::string label;
    std::string tail;
    std::vector<File> files;
    std::string comspec;
    std::string callee;  // part of the called function's symbol
  };
  const std::vector<Place> places = {
      {"missing source", "..\\NOSUCH", {{"DEST/A.TXT", ""}}, "", "RunListingGuards"},
      {"a directory where the copy goes",
       "..\\SRC",
       {{"SRC/A.TXT", ""}, {"DEST/A.TXT/", ""}},
       "",
       "dos4Open"},
      {"COMSPEC names no file", "..\\SRC", {{"SRC/A.TXT", ""}}, "C:\\NO\\SUCH.COM", "RunCommand"},
  };
  std::vector<PairedCase> cases;
  std::map<std::string, std::string> callees;
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    for (const Place& place : places) {
      PairedCase c = CaseOf(program, place.label, place.files);
      c.tail = place.tail;
      c.comspec = place.comspec;
      callees[c.label] = place.callee;
      cases.push_back(c);
    }
  }
  CheckEachCase(cases, [&](const PairedCase& c, const PairedResult& result) {
    const std::string marker = " at address ";
    const size_t at = result.dos_report.find(marker);
    ASSERT_NE(at, std::string::npos) << result.dos_report;
    const std::string offset = result.dos_report.substr(at + marker.size() + 5, 4);
    const std::string call =
        InstructionEndingAt(c.program, static_cast<uint16_t>(std::stoul(offset, nullptr, 16)));
    EXPECT_THAT(call, HasSubstr("calll")) << offset;
    EXPECT_THAT(call, HasSubstr(callees.at(c.label))) << offset;
    EXPECT_EQ(result.dos_level, 1);
    EXPECT_EQ(result.dos_after, result.before);
  });
}

}  // namespace
