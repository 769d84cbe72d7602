// The ZIP that DOS users take away (packaging/dos/make-zip.sh, target dos-zip of the DOS
// build): its listing, its names, its package description and README, and the programs in
// it moving files under DOSBox straight out of the unzipped tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/support/dosbox.h"
#include "dos/support/paired_run.h"

namespace {

using namespace dos_testing;
using ::testing::HasSubstr;
using testing_support::ReadFile;
using testing_support::TempDir;

const std::vector<std::string> kContents = {
    "APPINFO/PELLAXO.LSM", "BIN/PELLAXO.EXE",        "BIN/PELLUXO.EXE",        "BIN/PELLCMD.COM",
    "BIN/PELLNDOS.COM",    "DOC/PELLAXO/README.TXT", "DOC/PELLAXO/LICENSE.TXT"};

testing_support::RunResult RunTool(const std::string& program, std::vector<std::string> args,
                                   const fs::path& directory = {}) {
  testing_support::ProgramRun run;
  run.path = program;
  run.args = std::move(args);
  run.working_directory = directory;
  return testing_support::RunProgram(run);
}

// Makes the ZIP of the DOS build under test into `directory`, as the dos-zip target does.
std::string MakeZip(const fs::path& directory, std::string* error) {
  const fs::path zip = directory / "PELLAXO.ZIP";
  const testing_support::RunResult made =
      RunTool("/bin/bash", {std::string(PELL_SOURCE_DIR) + "/packaging/dos/make-zip.sh", "1.0.0",
                            "2026-12-24", DosBuildDir().string(), zip.string()});
  *error = made.exit_code == 0 ? "" : made.output + made.error_output;
  return zip.string();
}

std::vector<std::string> Listing(const std::string& zip) {
  std::vector<std::string> names;
  std::stringstream lines(RunTool("/usr/bin/unzip", {"-Z1", zip}).output);
  for (std::string name; std::getline(lines, name);) names.push_back(name);
  return names;
}

// The characters DOS allows in a file name besides upper-case letters and digits.
bool IsDosNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// An 8.3 name in upper case, of the characters DOS allows in file names. (Checked by hand:
// GCC 12 warns inside <regex> under the sanitizers, which -Werror makes a failed build.)
bool IsDosName(const std::string& component) {
  auto part_fits = [](std::string_view part, size_t most) {
    return !part.empty() && part.size() <= most &&
           std::all_of(part.begin(), part.end(), IsDosNameCharacter);
  };
  const size_t dot = component.find('.');
  if (dot == std::string::npos) return part_fits(component, 8);
  return part_fits(std::string_view(component).substr(0, dot), 8) &&
         part_fits(std::string_view(component).substr(dot + 1), 3);
}

// A package description line "Field: value": a name of letters and '-', a colon, blanks or
// tabs, and a value that starts with no blank. Nothing when the line is not one.
std::optional<std::pair<std::string, std::string>> DescriptionField(const std::string& line) {
  const size_t colon = line.find(':');
  if (colon == 0 || colon == std::string::npos) return std::nullopt;
  const std::string name = line.substr(0, colon);
  if (!std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '-';
      })) {
    return std::nullopt;
  }
  const size_t value = line.find_first_not_of(" \t", colon + 1);
  if (value == colon + 1 || value == std::string::npos ||
      std::isspace(static_cast<unsigned char>(line[value])) ||
      line.find_first_of("\r\n", value) != std::string::npos) {
    return std::nullopt;
  }
  return std::make_pair(name, line.substr(value));
}

// YYYY-MM-DD, in digits.
bool IsIsoDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream text(path);
  for (std::string part; std::getline(text, part, '/');) parts.push_back(part);
  return parts;
}

std::string WhyNoZipTools() {
  for (const char* tool : {"/usr/bin/zip", "/usr/bin/unzip"}) {
    if (!fs::exists(tool)) return std::string(tool) + " is missing (Debian packages zip, unzip)";
  }
  return "";
}

#define SKIP_WITHOUT_ZIP_TOOLS() \
  if (const std::string why = WhyNoZipTools(); !why.empty()) GTEST_SKIP() << why

// The checks below hold the ZIP to these rules; each is tried on names and lines it must
// take and refuse.
TEST(DosZipRules, EightDotThreeUpperCaseNames) {
  for (const char* name :
       {"A", "README.TXT", "PELLAXO.LSM", "12345678.123", "{X}~1.$$$", "A-B@C"}) {
    EXPECT_TRUE(IsDosName(name)) << name;
  }
  for (const char* name : {"", "readme.txt", "NINECHARS.TXT", "A.TEXT", "A.", ".TXT", "A.B.C",
                           "A B", "A+B", "A;B", "A*"}) {
    EXPECT_FALSE(IsDosName(name)) << name;
  }
}

TEST(DosZipRules, DescriptionFieldsAndDates) {
  EXPECT_EQ(DescriptionField("Title:          PELLAXO"),
            std::make_pair(std::string("Title"), std::string("PELLAXO")));
  EXPECT_EQ(DescriptionField("Entered-date:\t2026-12-24"),
            std::make_pair(std::string("Entered-date"), std::string("2026-12-24")));
  for (const char* line : {"Title:PELLAXO", "Title:   ", "Title", ": PELLAXO", "Ti tle: X",
                           "Title2: X", "Title: X\rY"}) {
    EXPECT_FALSE(DescriptionField(line)) << line;
  }
  EXPECT_TRUE(IsIsoDate("2026-12-24"));
  for (const char* date : {"2026-1-24", "26-12-24", "2026/12/24", "2026-12-2x", "2026-12-245"}) {
    EXPECT_FALSE(IsIsoDate(date)) << date;
  }
}

// Each test has a ZIP of the DOS build under test, made afresh.
class DosZip : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_DOS_BUILD();
    SKIP_WITHOUT_ZIP_TOOLS();
    std::string error;
    zip_ = MakeZip(dir_.path(), &error);
    ASSERT_EQ(error, "");
  }
  // A file in the ZIP, as unzip gives it out.
  std::string Member(const std::string& name) const {
    return RunTool("/usr/bin/unzip", {"-p", zip_, name}).output;
  }

  TempDir dir_;
  std::string zip_;
};

// DOS line ends only: every line feed comes after a carriage return, every carriage return
// before a line feed, and the text ends in a line end.
void ExpectDosLineEnds(const std::string& text) {
  ASSERT_TRUE(text.ends_with("\r\n")) << text;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a bare line feed at byte " << at;
  }
  for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1)) {
    ASSERT_EQ(text[at + 1], '\n') << "a bare carriage return at byte " << at;
  }
}

TEST_F(DosZip, ListsItsSevenFiles_AllEightDotThree_NoCommandCom) {
  const std::vector<std::string> names = Listing(zip_);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            std::set<std::string>(kContents.begin(), kContents.end()));
  for (const std::string& name : names) {
    for (const std::string& component : Components(name)) {
      EXPECT_TRUE(IsDosName(component)) << name;
      EXPECT_NE(UpperCase(component), "COMMAND.COM") << name;
    }
  }
  // The programs are the build's, byte for byte.
  for (const std::string& file : kDosFiles) {
    EXPECT_EQ(Member("BIN/" + file), ReadFile(DosBuildDir() / file)) << file;
  }
  // The same build makes the same ZIP.
  TempDir again;
  std::string error;
  EXPECT_EQ(ReadFile(MakeZip(again.path(), &error)), ReadFile(zip_));
}

// Begin3 ... End, one "Field: value" per line or an indented continuation, CR LF line ends,
// and each field of the description present once and filled.
TEST_F(DosZip, PackageDescriptionWellFormed) {
  const std::string lsm = Member("APPINFO/PELLAXO.LSM");
  ExpectDosLineEnds(lsm);
  EXPECT_EQ(lsm.find('\n'), lsm.find("\r\n") + 1);
  std::vector<std::string> lines = ReportLines(lsm);
  for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "Begin3");
  EXPECT_EQ(lines.back(), "End");
  std::map<std::string, int> seen;
  std::map<std::string, std::string> values;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    if (lines[i].starts_with(" ") || lines[i].starts_with("\t")) continue;  // continuation
    const auto field = DescriptionField(lines[i]);
    ASSERT_TRUE(field) << lines[i];
    ++seen[field->first];
    values[field->first] = field->second;
  }
  for (const char* name :
       {"Title", "Version", "Entered-date", "Description", "Keywords", "Author", "Maintained-by",
        "Primary-site", "Original-site", "Platforms", "Copying-policy"}) {
    EXPECT_EQ(seen[name], 1) << name;
  }
  EXPECT_EQ(values["Title"], "PELLAXO");
  EXPECT_EQ(values["Version"], "1.0.0");
  EXPECT_TRUE(IsIsoDate(values["Entered-date"])) << values["Entered-date"];
}

TEST_F(DosZip, ReadmeHasCrLfLineEnds_AndTheComspecCaution) {
  const std::string readme = Member("DOC/PELLAXO/README.TXT");
  ExpectDosLineEnds(readme);
  for (const char* text : {"COMSPEC caution", "PELLCMD.COM", "PELLNDOS.COM", "DOSBox", "NDOS"}) {
    EXPECT_THAT(readme, HasSubstr(text));
  }
  // The stand-ins are for DOSBox; a real DOS keeps its own shell in COMSPEC.
  EXPECT_THAT(readme, HasSubstr("are for DOSBox only"));
  EXPECT_THAT(readme, HasSubstr("COMSPEC must keep naming the system's shell"));
}

// The license travels with the programs, as it asks, with DOS line ends.
TEST_F(DosZip, LicenseTextWithTheCopyrightNotice) {
  const std::string license = Member("DOC/PELLAXO/LICENSE.TXT");
  EXPECT_TRUE(license.starts_with("Copyright (c) ")) << license;
  EXPECT_THAT(license, HasSubstr("\r\nPermission is hereby granted, free of charge"));
  EXPECT_TRUE(license.ends_with("SOFTWARE.\r\n")) << license;
  EXPECT_EQ(std::count(license.begin(), license.end(), '\n'),
            std::count(license.begin(), license.end(), '\r'));
  ExpectDosLineEnds(license);
}

// Unzipped into an empty drive, the programs there move files with the stand-ins there
// named in COMSPEC, as the Linux build moves the same files.
TEST_F(DosZip, UnzippedIntoAnEmptyDrive_TheProgramsMoveFiles) {
  TempDir drive;
  ASSERT_EQ(RunTool("/usr/bin/unzip", {"-q", zip_}, drive.path()).exit_code, 0);
  DosBox dosbox;
  dosbox.Mount(drive.path());
  CheckEachCase(dosbox, ForBothPrograms([](const DosProgram& program) {
                  PairedCase c =
                      CaseOf(program, "from the ZIP",
                             {{"SRC/A.TXT", ""}, {"SRC/B", ""}, {"SRC/KEEP.DAT", "data"}});
                  c.dos_program_dir = "E:\\BIN\\";
                  return c;
                }),
                [](const PairedCase& c, const PairedResult& result) {
                  ExpectCompleteLikeLinux(c, result);
                  ExpectMoved(result, "A.TXT");
                });
}

}  // namespace
