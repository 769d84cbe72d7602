// The DOS programs' memory under DOSBox: the NameTable reaches 10,000 names on a DOS with
// 550 KB free (made so by MEMHOLD), and where the names do not fit the run ends with error
// 14 before anything is created.
//
// DOSBox's own delete costs some 30 ms a file in a directory this large, so 10,000 moves
// would take minutes: instead the destination already holds a non-empty file of almost
// every name, so that every name is collected and passed over, and only the few without a
// namesake (the first, one in the middle, the last) are moved: three interpreter starts
// for deletes, and the proof that the table reached its last entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dos/support/dosbox.h"
#include "dos/support/paired_run.h"

namespace {

using namespace dos_testing;

constexpr int kNames = 10000;

// `count` zero-byte files in SRC, and a non-empty file of each name in DEST but those of
// `moved`.
const std::vector<int> kMoved = {1, kNames / 2, kNames};
std::vector<File> NamesStandingInTheDestination(int count, const std::vector<int>& moved = {}) {
  std::vector<File> files = {{"SRC/", ""}, {"DEST/", ""}};
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%05d.TXT", i);
    files.push_back({std::string("SRC/") + name, ""});
    if (std::find(moved.begin(), moved.end(), i) == moved.end()) {
      files.push_back({std::string("DEST/") + name, "here"});
    }
  }
  return files;
}

TEST(DosMemory, TenThousandNames_With550KilobytesFree_AllCollected) {
  SKIP_WITHOUT_DOS_BUILD();
  std::vector<PairedCase> cases;
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    PairedCase c;
    c.label = program.name + ": 10,000 names, 550 KB free";
    c.program = program;
    c.files = NamesStandingInTheDestination(kNames, kMoved);
    cases.push_back(c);
  }
  DosBox dosbox;
  dosbox.Line("D:\\MEMHOLD 550");
  dosbox.Line("D:\\MEMFREE FREE.TXT");
  std::string failure;
  const std::vector<PairedResult> results = RunPaired(dosbox, cases, &failure, 280s);
  ASSERT_EQ(failure, "");
  EXPECT_EQ(ReadNumber(dosbox.C() / "FREE.TXT"), 550 * 64);
  for (size_t i = 0; i < cases.size(); ++i) {
    const PairedResult& result = results[i];
    ExpectSameAsLinux(result, cases[i].label);
    EXPECT_NE(result.dos_report.find("has moved  3  files"), std::string::npos)
        << cases[i].label << "\n"
        << result.dos_report;
    EXPECT_EQ(result.dos_level, 0) << cases[i].label;
    for (const char* name : {"N00001.TXT", "N05000.TXT", "N10000.TXT"}) {
      EXPECT_EQ(result.dos_after.count(std::string("DEST/") + name), 1u) << name;
      EXPECT_EQ(result.dos_after.count(std::string("SRC/") + name), 0u) << name;
    }
    EXPECT_EQ(result.dos_after.at("SRC/N09999.TXT"), "");
    EXPECT_EQ(result.dos_after.at("DEST/N09999.TXT"), "here");
  }
}

// Free memory enough for the program, but not for 10,000 names. From the memory sweep
// (tests/dos/bench/memory-sweep.sh): a run of 7 files needs about 245 KB (the names must leave
// room for the interpreter calls), 10,000 names about 405 KB.
constexpr int kTightKilobytes = 300;

TEST(DosMemory, NamesDoNotFit_ErrorFourteenBeforeAnythingIsCreated) {
  SKIP_WITHOUT_DOS_BUILD();
  DosBox dosbox;
  dosbox.Line("D:\\MEMHOLD " + std::to_string(kTightKilobytes));
  std::vector<PairedCase> cases;
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    PairedCase c;
    c.label = program.name + ": 10,000 names in " + std::to_string(kTightKilobytes) + " KB";
    c.program = program;
    c.files = NamesStandingInTheDestination(kNames);
    // Only the sources: the destination is to stay empty.
    std::erase_if(c.files, [](const File& file) { return file.path.starts_with("DEST/N"); });
    cases.push_back(c);
  }
  // In the same memory a few names fit: it is the number of names that does not.
  PairedCase few;
  few.label = "PELLAXO: 7 names in " + std::to_string(kTightKilobytes) + " KB";
  few.files = {{"SRC/A.TXT", ""}, {"SRC/B.TXT", ""}, {"SRC/C.TXT", ""}, {"SRC/D.TXT", ""},
               {"SRC/E.TXT", ""}, {"SRC/F.TXT", ""}, {"SRC/G.TXT", ""}};
  cases.push_back(few);
  std::string failure;
  const std::vector<PairedResult> results = RunPaired(dosbox, cases, &failure, 280s);
  ASSERT_EQ(failure, "");
  ExpectSameAsLinux(results.back(), few.label);
  EXPECT_EQ(results.back().dos_level, 0);
  for (size_t i = 0; i + 1 < cases.size(); ++i) {
    // No Linux run reaches this: the report is the Linux head and the error line.
    const std::string& report = results[i].dos_report;
    const std::string head =
        results[i].linux_report.substr(0, results[i].linux_report.find("FINDING"));
    EXPECT_EQ(report.substr(0, head.size()), head) << cases[i].label;
    EXPECT_NE(
        report.find("\r\nOut of string space in module " + cases[i].program.name + "  at address "),
        std::string::npos)
        << cases[i].label << "\n"
        << report;
    EXPECT_EQ(results[i].dos_level, 1) << cases[i].label;
    // Nothing created, nothing deleted; the listing, which was being read, stays.
    Tree after = results[i].dos_after;
    after.erase("DEST/DIR1.LST");
    EXPECT_EQ(after, results[i].before) << cases[i].label;
  }
}

}  // namespace
