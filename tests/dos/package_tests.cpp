// The ZIP that DOS users take away (packaging/dos/make-zip.sh, target dos-zip of the DOS
// build): its listing, its names, its package description and README, and the programs in
// it moving files under DOSBox straight out of the unzipped tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dos/support/dosbox.h"
#include "dos/support/paired_run.h"

namespace {

using namespace dos_testing;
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

// An 8.3 name in upper case, of the characters DOS allows in file names.
bool IsDosName(const std::string& component) {
  static const std::regex kName(
      R"([A-Z0-9!#$%&'()\-@^_`{}~]{1,8}(\.[A-Z0-9!#$%&'()\-@^_`{}~]{1,3})?)");
  return std::regex_match(component, kName);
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

TEST(DosZip, ListsItsSevenFiles_AllEightDotThree_NoCommandCom) {
  SKIP_WITHOUT_DOS_BUILD();
  SKIP_WITHOUT_ZIP_TOOLS();
  TempDir dir;
  std::string error;
  const std::string zip = MakeZip(dir.path(), &error);
  ASSERT_EQ(error, "");
  const std::vector<std::string> names = Listing(zip);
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
    EXPECT_EQ(RunTool("/usr/bin/unzip", {"-p", zip, "BIN/" + file}).output,
              ReadFile(DosBuildDir() / file))
        << file;
  }
  // The same build makes the same ZIP.
  TempDir again;
  EXPECT_EQ(ReadFile(MakeZip(again.path(), &error)), ReadFile(zip));
}

// Begin3 ... End, one "Field: value" per line or an indented continuation, CR LF line ends,
// and each field of the description present once and filled.
TEST(DosZip, PackageDescriptionWellFormed) {
  SKIP_WITHOUT_DOS_BUILD();
  SKIP_WITHOUT_ZIP_TOOLS();
  TempDir dir;
  std::string error;
  const std::string zip = MakeZip(dir.path(), &error);
  ASSERT_EQ(error, "");
  const std::string lsm = RunTool("/usr/bin/unzip", {"-p", zip, "APPINFO/PELLAXO.LSM"}).output;
  ASSERT_TRUE(lsm.ends_with("\r\n")) << lsm;
  EXPECT_EQ(lsm.find('\n'), lsm.find("\r\n") + 1);
  std::vector<std::string> lines = ReportLines(lsm);
  for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "Begin3");
  EXPECT_EQ(lines.back(), "End");
  std::map<std::string, int> seen;
  std::map<std::string, std::string> values;
  static const std::regex kField(R"(([A-Za-z-]+):[ \t]+(\S.*))");
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    std::smatch field;
    if (lines[i].starts_with(" ") || lines[i].starts_with("\t")) continue;  // continuation
    ASSERT_TRUE(std::regex_match(lines[i], field, kField)) << lines[i];
    ++seen[field[1]];
    values[field[1]] = field[2];
  }
  for (const char* name : {"Title", "Version", "Entered-date", "Description", "Keywords", "Author",
                           "Maintained-by", "Platforms", "Copying-policy"}) {
    EXPECT_EQ(seen[name], 1) << name;
  }
  EXPECT_EQ(values["Title"], "PELLAXO");
  EXPECT_EQ(values["Version"], "1.0.0");
  EXPECT_TRUE(std::regex_match(values["Entered-date"], std::regex(R"(\d{4}-\d\d-\d\d)")))
      << values["Entered-date"];
}

TEST(DosZip, ReadmeHasCrLfLineEnds_AndTheComspecCaution) {
  SKIP_WITHOUT_DOS_BUILD();
  SKIP_WITHOUT_ZIP_TOOLS();
  TempDir dir;
  std::string error;
  const std::string zip = MakeZip(dir.path(), &error);
  ASSERT_EQ(error, "");
  const std::string readme =
      RunTool("/usr/bin/unzip", {"-p", zip, "DOC/PELLAXO/README.TXT"}).output;
  ASSERT_TRUE(readme.ends_with("\r\n"));
  for (size_t at = readme.find('\n'); at != std::string::npos; at = readme.find('\n', at + 1)) {
    ASSERT_EQ(readme[at - 1], '\r') << "a bare line feed at byte " << at;
  }
  for (size_t at = readme.find('\r'); at != std::string::npos; at = readme.find('\r', at + 1)) {
    ASSERT_EQ(readme[at + 1], '\n') << "a bare carriage return at byte " << at;
  }
  for (const char* text : {"COMSPEC caution", "PELLCMD.COM", "PELLNDOS.COM", "DOSBox", "NDOS"}) {
    EXPECT_NE(readme.find(text), std::string::npos) << text;
  }
}

// The license travels with the programs, as it asks, with DOS line ends.
TEST(DosZip, LicenseTextWithTheCopyrightNotice) {
  SKIP_WITHOUT_DOS_BUILD();
  SKIP_WITHOUT_ZIP_TOOLS();
  TempDir dir;
  std::string error;
  const std::string zip = MakeZip(dir.path(), &error);
  ASSERT_EQ(error, "");
  const std::string license =
      RunTool("/usr/bin/unzip", {"-p", zip, "DOC/PELLAXO/LICENSE.TXT"}).output;
  EXPECT_TRUE(license.starts_with("Copyright (c) ")) << license;
  EXPECT_NE(license.find("\r\nPermission is hereby granted, free of charge"), std::string::npos);
  EXPECT_TRUE(license.ends_with("SOFTWARE.\r\n")) << license;
  EXPECT_EQ(std::count(license.begin(), license.end(), '\n'),
            std::count(license.begin(), license.end(), '\r'));
}

// Unzipped into an empty drive, the programs there move files with the stand-ins there
// named in COMSPEC, as the Linux build moves the same files.
TEST(DosZip, UnzippedIntoAnEmptyDrive_TheProgramsMoveFiles) {
  SKIP_WITHOUT_DOS_BUILD();
  SKIP_WITHOUT_ZIP_TOOLS();
  TempDir dir;
  std::string error;
  const std::string zip = MakeZip(dir.path(), &error);
  ASSERT_EQ(error, "");
  TempDir drive;
  ASSERT_EQ(RunTool("/usr/bin/unzip", {"-q", zip}, drive.path()).exit_code, 0);

  std::vector<PairedCase> cases;
  for (const DosProgram& program : {kPellaxo, kPelluxo}) {
    PairedCase c;
    c.label = program.name + " from the ZIP";
    c.program = program;
    c.files = {{"SRC/A.TXT", ""}, {"SRC/B", ""}, {"SRC/KEEP.DAT", "data"}};
    c.dos_program_dir = "E:\\BIN\\";
    cases.push_back(c);
  }
  DosBox dosbox;
  dosbox.Mount(drive.path());
  const std::vector<PairedResult> results = RunPaired(dosbox, cases, &error);
  ASSERT_EQ(error, "");
  for (size_t i = 0; i < cases.size(); ++i) {
    ExpectSameAsLinux(results[i], cases[i].label);
    EXPECT_EQ(results[i].dos_level, 0) << cases[i].label;
    EXPECT_EQ(results[i].dos_after.count("DEST/A.TXT"), 1u) << cases[i].label;
  }
}

}  // namespace
