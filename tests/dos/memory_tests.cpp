// The DOS programs' memory under DOSBox: the NameTable reaches 10,000 names on a DOS with
// 550 KB free (made so by MEMHOLD), and where the names do not fit the run ends with error
// 14 before anything is created.
//
// DOSBox's own delete costs some 30 ms a file in a directory this large, so 10,000 moves
// would take minutes: instead the destination already holds a non-empty file of almost
// every name, so that every name is collected and passed over, and only the few without a
// namesake (the first, one in the middle, the last) are moved: three interpreter starts
// for deletes, and the proof that the table reached its last entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dos/support/dosbox.h"
#include "dos/support/paired_run.h"

namespace {

using namespace dos_testing;
using ::testing::HasSubstr;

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
  DosBox dosbox;
  dosbox.Line("D:\\MEMHOLD 550");
  dosbox.Line("D:\\MEMFREE FREE.TXT");
  CheckEachCase(
      dosbox, ForBothPrograms([](const DosProgram& program) {
        return CaseOf(program, "10,000 names, 550 KB free",
                      NamesStandingInTheDestination(kNames, kMoved));
      }),
      [](const PairedCase& c, const PairedResult& result) {
        // The names whose file with data stands in the destination are passed over: ERRORLEVEL 2.
        ExpectFilesLeftLikeLinux(c, result);
        EXPECT_THAT(result.dos_report, HasSubstr("has moved  3  files"));
        for (const char* name : {"N00001.TXT", "N05000.TXT", "N10000.TXT"}) {
          ExpectMoved(result, name);
        }
        EXPECT_EQ(result.dos_after.at("SRC/N09999.TXT"), "");
        EXPECT_EQ(result.dos_after.at("DEST/N09999.TXT"), "here");
      },
      600s);
  EXPECT_EQ(ReadNumber(dosbox.C() / "FREE.TXT"), 550 * 64);
}

// Free memory enough for the program, but not for 10,000 names. From the memory sweep
// (tests/dos/bench/memory-sweep.sh): a run of 7 files needs about 215 KB (the names must leave
// room for the interpreter calls), 10,000 names about 370 KB.
constexpr int kTightKilobytes = 300;

TEST(DosMemory, NamesDoNotFit_ErrorFourteenBeforeAnythingIsCreated) {
  SKIP_WITHOUT_DOS_BUILD();
  DosBox dosbox;
  dosbox.Line("D:\\MEMHOLD " + std::to_string(kTightKilobytes));
  std::vector<PairedCase> cases = ForBothPrograms([](const DosProgram& program) {
    PairedCase c = CaseOf(program, "10,000 names in " + std::to_string(kTightKilobytes) + " KB",
                          NamesStandingInTheDestination(kNames));
    // Only the sources: the destination is to stay empty.
    std::erase_if(c.files, [](const File& file) { return file.path.starts_with("DEST/N"); });
    return c;
  });
  // In the same memory a few names fit: it is the number of names that does not.
  const PairedCase few = CaseOf(kPellaxo, "7 names in " + std::to_string(kTightKilobytes) + " KB",
                                {{"SRC/A.TXT", ""},
                                 {"SRC/B.TXT", ""},
                                 {"SRC/C.TXT", ""},
                                 {"SRC/D.TXT", ""},
                                 {"SRC/E.TXT", ""},
                                 {"SRC/F.TXT", ""},
                                 {"SRC/G.TXT", ""}});
  cases.push_back(few);
  std::vector<PairedResult> results;
  ASSERT_TRUE(RunPaired(dosbox, cases, &results, 600s));
  ExpectCompleteLikeLinux(few, results.back());
  for (size_t i = 0; i + 1 < cases.size(); ++i) {
    // No Linux run reaches this: the report is the Linux head and the error line.
    const std::string& report = results[i].dos_report;
    const std::string head =
        results[i].linux_report.substr(0, results[i].linux_report.find("FINDING"));
    EXPECT_EQ(report.substr(0, head.size()), head) << cases[i].label;
    EXPECT_THAT(report, HasSubstr("\r\nOut of string space in module " + cases[i].program.name +
                                  "  at address "))
        << cases[i].label;
    EXPECT_EQ(results[i].dos_level, 1) << cases[i].label;
    // Nothing created, nothing deleted; the listing, which was being read, went with the end,
    // so that the next run in that directory does not meet "File already exists".
    EXPECT_EQ(results[i].dos_after, results[i].before) << cases[i].label;
  }
}

// What the interpreter needs is read from its file's header: with 220 KB free the program and
// the stand-in fit side by side, and a run of a few names completes as on Linux.
TEST(DosMemory, ProgramAndInterpreterFit_ARunOfAFewNamesCompletes) {
  SKIP_WITHOUT_DOS_BUILD();
  DosBox dosbox;
  dosbox.Line("D:\\MEMHOLD 220");
  CheckEachCase(dosbox, ForBothPrograms([](const DosProgram& program) {
                  return CaseOf(program, "3 names in 220 KB",
                                {{"SRC/A.TXT", ""}, {"SRC/B.TXT", ""}, {"SRC/C.TXT", ""}});
                }),
                [](const PairedCase& c, const PairedResult& result) {
                  ExpectCompleteLikeLinux(c, result);
                  ExpectMoved(result, "C.TXT");
                });
}

// Listing lines that no DIR writes, appended to the interpreter's listing by LISTPLUS: up to
// 32,767 characters a line is read and the run completes as on Linux (whose listing has no such
// line, and so the same report); one character more ends the run with error 5. An environment of
// 20 KB (made by ENVRUN) leaves the run as on Linux, beside a long line as well: the program
// looks up its entry where DOS keeps the block and holds no copy of it. Whatever the end, the
// interrupt table is as before.
TEST(DosMemory, LongLinesAndLargeEnvironment_ReportedEnds_VectorsAsBefore) {
  SKIP_WITHOUT_DOS_BUILD();
  struct Row {
    size_t line;  // the length of the line added to the listing, or 0
    bool large_environment;
    std::string report;  // "": complete as on Linux, else the error line's start
  };
  const std::vector<Row> kRows = {
      {17'000, false, ""}, {32'767, false, ""}, {32'768, false, "Illegal function call in module "},
      {0, true, ""},       {17'000, true, ""},  {32'767, true, ""},
  };
  DosBox dosbox;
  for (const Row& row : kRows) {
    testing_support::WriteFile(dosbox.C() / ("L" + std::to_string(row.line) + ".LST"),
                               row.line == 0 ? "" : std::string(row.line, 'X') + "\r\n");
  }
  std::vector<PairedCase> cases;
  std::vector<Row> rows;
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    for (const Row& row : kRows) {
      rows.push_back(row);
      const std::string label = "a line of " + std::to_string(row.line) +
                                (row.large_environment ? ", 20 KB environment" : "");
      PairedCase c =
          Around(CaseOf(program, label, {{"SRC/A.TXT", ""}}),
                 {"SET COMSPEC=D:\\LISTPLUS.COM", "SET LISTRUN=D:\\" + program.interpreter,
                  "COPY C:\\L" + std::to_string(row.line) + ".LST C:\\EXTRA.LST > NUL",
                  "D:\\VECDUMP ..\\BEFORE.BIN"},
                 {"D:\\VECDUMP ..\\AFTER.BIN", "SET LISTRUN="});
      if (row.large_environment) c.dos_launcher = "D:\\ENVRUN ";
      cases.push_back(c);
    }
  }
  std::vector<PairedResult> results;
  ASSERT_TRUE(RunPaired(dosbox, cases, &results, 200s));
  for (size_t i = 0; i < cases.size(); ++i) {
    const PairedCase& c = cases[i];
    const PairedResult& result = results[i];
    if (rows[i].report.empty()) {
      ExpectCompleteLikeLinux(c, result);
    } else {
      EXPECT_THAT(result.dos_report, HasSubstr("\r\n" + rows[i].report + c.program.name))
          << c.label;
      EXPECT_EQ(result.dos_level, 1) << c.label;
    }
    const auto before = ReadVectorDump(result.dos_dir / "BEFORE.BIN");
    const auto after = ReadVectorDump(result.dos_dir / "AFTER.BIN");
    ASSERT_TRUE(before && after) << c.label;
    EXPECT_EQ(VectorChanges(*before, *after), std::vector<std::string>{}) << c.label;
  }
}

// Error 14 leaves nothing behind that a later run would meet (its listing went with the end):
// the same directory, run again with memory enough in another DOSBox start, moves every file.
TEST(DosMemory, ErrorFourteen_ASecondRunWithMoreMemoryMovesTheFiles) {
  SKIP_WITHOUT_DOS_BUILD();
  // About 16 bytes a name beyond the 215 KB a run of a few names needs: 2,000 names do not fit
  // into 230 KB.
  constexpr int kCount = 2000;
  DosBox first;
  for (const File& file : NamesStandingInTheDestination(kCount, {})) {
    if (file.path.starts_with("DEST/N")) continue;
    const fs::path path = first.C() / file.path;
    if (file.path.ends_with("/")) {
      fs::create_directories(path);
    } else {
      testing_support::WriteFile(path, "");
    }
  }
  first.Lines({"D:\\MEMHOLD 230", "SET COMSPEC=D:\\" + kPellaxo.interpreter, "CD DEST",
               "D:\\VECDUMP ..\\BEFORE.BIN",
               "D:\\" + kPellaxo.executable + " ..\\SRC > ..\\OUT1.TXT"});
  first.SaveErrorLevel("..\\LEVEL1.TXT");
  first.Line("D:\\VECDUMP ..\\AFTER.BIN");
  ASSERT_EQ(first.Run(120s), "");
  EXPECT_EQ(ReadErrorLevel(first.C() / "LEVEL1.TXT"), 1);
  EXPECT_THAT(ReadIfExists(first.C() / "OUT1.TXT"),
              HasSubstr("\r\nOut of string space in module PELLAXO  at address "));
  const auto before = ReadVectorDump(first.C() / "BEFORE.BIN");
  const auto after = ReadVectorDump(first.C() / "AFTER.BIN");
  ASSERT_TRUE(before && after);
  EXPECT_EQ(VectorChanges(*before, *after), std::vector<std::string>{});
  const Tree left = ReadTree(first.C() / "DEST");
  EXPECT_EQ(left, Tree{});

  DosBox second;
  second.Mount(first.C());
  second.Lines({"SET COMSPEC=D:\\" + kPellaxo.interpreter, "E:", "CD \\DEST",
                "D:\\" + kPellaxo.executable + " ..\\SRC > ..\\OUT2.TXT"});
  second.SaveErrorLevel("E:\\LEVEL2.TXT");
  ASSERT_EQ(second.Run(200s), "");
  EXPECT_EQ(ReadErrorLevel(first.C() / "LEVEL2.TXT"), 0);
  EXPECT_THAT(ReadIfExists(first.C() / "OUT2.TXT"),
              HasSubstr("has moved  " + std::to_string(kCount) + "  files"));
  EXPECT_EQ(ReadTree(first.C() / "SRC"), Tree{});
  EXPECT_EQ(ReadTree(first.C() / "DEST").size(), static_cast<size_t>(kCount));
}

}  // namespace
