// Both DOS programs under DOSBox moving real files, each run judged against the Linux build
// run with the same DOS path on the same files: the same report byte for byte, the same
// tree afterwards, and ERRORLEVEL 0 after a complete run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dos/support/dosbox.h"
#include "dos/support/paired_run.h"

namespace {

using namespace dos_testing;

// `count` zero-byte files SRC/Z0001.TXT, SRC/Z0002.TXT, ...
std::vector<File> ZeroByteFiles(int count, const std::string& directory = "SRC/") {
  std::vector<File> files = {{directory, ""}};
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Z%04d.TXT", i);
    files.push_back({directory + name, ""});
  }
  return files;
}

TEST(DosMove, NoneAndSevenFiles_BothPrograms) {
  SKIP_WITHOUT_DOS_BUILD();
  std::vector<PairedCase> cases;
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    for (int count : {0, 7}) {
      cases.push_back(CaseOf(program, std::to_string(count) + " files", ZeroByteFiles(count)));
    }
  }
  DosBox dosbox;
  std::vector<PairedResult> results;
  ASSERT_TRUE(RunPaired(dosbox, cases, &results));
  for (size_t i = 0; i < cases.size(); ++i) ExpectCompleteLikeLinux(cases[i], results[i]);
  // The seven arrived and left their source: not only the same as Linux, but a move.
  ExpectMoved(results[1], "Z0007.TXT");
}

// More than the 1,000 names of the old table, each deleted by its own interpreter start.
TEST(DosMove, TwelveHundredFiles_BothPrograms) {
  SKIP_WITHOUT_DOS_BUILD();
  CheckEachCase(
      ForBothPrograms([](const DosProgram& program) {
        return CaseOf(program, "1200 files", ZeroByteFiles(1200));
      }),
      [](const PairedCase& c, const PairedResult& result) {
        ExpectCompleteLikeLinux(c, result);
        ExpectMoved(result, "Z1200.TXT");
      },
      600s);
}

// Names that the interpreters' grammars give a meaning to, a name without an extension, a
// subdirectory (whose zero-byte file stays), a non-empty file (stays), and a collected name
// whose non-empty namesake already stands in the destination (both stay).
TEST(DosMove, MixOfNames_BothPrograms) {
  SKIP_WITHOUT_DOS_BUILD();
  const std::vector<File> kFiles = {
      {"SRC/README", ""},        {"SRC/A^B.TXT", ""},
      {"SRC/100%.DAT", ""},      {"SRC/R&D.TXT", ""},
      {"SRC/%PATH%", ""},        {"SRC/A&B^C%D.%", ""},
      {"SRC/{X}~1.$$$", ""},     {"SRC/'Q'(1)", ""},
      {"SRC/-@!#._`", ""},       {"SRC/SUB/", ""},
      {"SRC/SUB/INNER.TXT", ""}, {"SRC/DATA.BIN", "not empty"},
      {"SRC/KEEP.TXT", ""},      {"DEST/KEEP.TXT", "already here"},
  };
  CheckEachCase(ForBothPrograms([&](const DosProgram& program) {
                  return CaseOf(program, "mix of names", kFiles);
                }),
                [](const PairedCase& c, const PairedResult& result) {
                  // KEEP.TXT is passed over: a file with data stands here.
                  ExpectFilesLeftLikeLinux(c, result);
                  for (const char* moved : {"README", "A^B.TXT", "100%.DAT", "R&D.TXT", "%PATH%"}) {
                    ExpectMoved(result, moved);
                  }
                  EXPECT_EQ(result.dos_after.at("SRC/DATA.BIN"), "not empty");
                  EXPECT_EQ(result.dos_after.count("SRC/SUB/INNER.TXT"), 1u);
                  EXPECT_EQ(result.dos_after.at("DEST/KEEP.TXT"), "already here");
                  EXPECT_EQ(result.dos_after.count("SRC/KEEP.TXT"), 1u);
                });
}

}  // namespace

namespace {

// Without COMSPEC a DOS program starts \COMMAND.COM of the current drive. Here that is a
// copy of the plain stand-in, put there for the one case (DOSBox reloads nothing from it);
// where it is missing the run ends as when COMSPEC names no file. (On Linux the programs
// then find their interpreter beside themselves, so the Linux side of the first case leaves
// COMSPEC unset, and of the second names no file.)
TEST(DosMove, WithoutComspec_CommandComOfTheRootIsStarted) {
  SKIP_WITHOUT_DOS_BUILD();
  PairedCase present =
      CaseOf(kPellaxo, "without COMSPEC, C:\\COMMAND.COM present", ZeroByteFiles(3));
  present.dos_before = {"COPY D:\\PELLCMD.COM C:\\COMMAND.COM > NUL", "SET COMSPEC="};
  present.dos_after = {"DEL C:\\COMMAND.COM"};
  PairedCase missing = CaseOf(kPellaxo, "without COMSPEC, no C:\\COMMAND.COM", ZeroByteFiles(3));
  missing.comspec = "C:\\NO\\SUCH.COM";
  missing.dos_before = {"SET COMSPEC="};
  DosBox dosbox;
  std::vector<PairedResult> results;
  ASSERT_TRUE(RunPaired(dosbox, {present, missing}, &results));
  ExpectCompleteLikeLinux(present, results[0]);
  ExpectMoved(results[0], "Z0003.TXT");
  ExpectRefusedLikeLinux(missing, results[1]);
}

}  // namespace
