// The programs as a user gets them: installed with cmake --install into a fresh prefix, and
// packaged by CPack as a Debian package that dpkg installs into a private root. Each installed
// program must find the interpreter installed beside it and do the whole job, COMSPEC unset.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/support/report.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ExpectErrorReport;
using testing_support::FullReport;
using testing_support::kPellaxo;
using testing_support::kPelluxo;
using testing_support::ListNames;
using testing_support::Program;
using testing_support::ReadFile;
using testing_support::ReportHead;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TargetOf;
using testing_support::TempDir;
using testing_support::WriteFile;
using Names = std::vector<std::string>;

constexpr auto kPackagingTimeout = std::chrono::seconds(300);

std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path ? path : "");
  for (std::string directory; std::getline(directories, directory, ':');) {
    fs::path candidate = fs::path(directory) / name;
    if (!directory.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

RunResult RunTool(const std::string& tool, std::vector<std::string> args,
                  const fs::path& working_directory = {},
                  std::optional<std::vector<std::string>> environment = std::nullopt) {
  testing_support::ProgramRun run;
  run.path = tool;
  run.args = std::move(args);
  run.working_directory = working_directory;
  run.environment = std::move(environment);
  run.timeout = kPackagingTimeout;
  return RunProgram(run);
}

// Starts bin/<program> of an installed tree from a destination directory, COMSPEC unset, and
// returns its report.
std::string MoveWith(const fs::path& bin, const Program& program, const fs::path& work) {
  fs::path source = work / (program.file + "-src");
  fs::path destination = work / (program.file + "-dest");
  fs::create_directories(source);
  fs::create_directories(destination);
  WriteFile(source / "EMPTY.TXT", "");
  WriteFile(source / "NOEXT", "");
  WriteFile(source / "DATA.BIN", "data");
  testing_support::ProgramRun run;
  run.path = (bin / program.file).string();
  run.args = {source.string()};
  run.working_directory = destination;
  run.environment = testing_support::EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"});
  RunResult result = RunProgram(run);
  EXPECT_EQ(result.exit_code, testing_support::ExitCodeOfReport(result.output))
      << result.error_output;
  std::string target = TargetOf(source.string());
  if (result.output == FullReport(program, target, 2)) {
    EXPECT_EQ(ListNames(destination), (Names{"EMPTY.TXT", "NOEXT"}));
    EXPECT_EQ(ListNames(source), (Names{"DATA.BIN"}));
  }
  return result.output;
}

// The layout both installs share, under their prefix.
void ExpectInstalledTree(const fs::path& prefix) {
  for (const Program& program : {kPellaxo, kPelluxo}) {
    fs::path link = prefix / "bin" / program.file;
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    // Relative, so that the tree can be staged and moved.
    EXPECT_EQ(fs::read_symlink(link), fs::path("../libexec/pellaxo") / program.file);
    for (const std::string& file : {program.file, program.interpreter}) {
      fs::path installed = prefix / "libexec" / "pellaxo" / file;
      EXPECT_TRUE(fs::is_regular_file(installed)) << installed;
      EXPECT_EQ(access(installed.c_str(), X_OK), 0) << installed;
    }
  }
  EXPECT_EQ(fs::read_symlink(prefix / "libexec" / "pellaxo" / "ndos.com"), "command.com");
  // One page for both programs, compressed, and the same bytes as the build made.
  fs::path pages = prefix / "share" / "man" / "man1";
  EXPECT_EQ(ReadFile(pages / "pellaxo.1.gz"),
            ReadFile(fs::path(PELL_BUILD_DIR) / "man" / "pellaxo.1.gz"));
  EXPECT_EQ(fs::read_symlink(pages / "pelluxo.1.gz"), "pellaxo.1.gz");
  fs::path doc = prefix / "share" / "doc" / "pellaxo";
  EXPECT_TRUE(
      ReadFile(doc / "copyright")
          .starts_with(
              "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
  EXPECT_EQ(ReadFile(doc / "README.md"), ReadFile(fs::path(PELL_SOURCE_DIR) / "README.md"));
  // The pages the README links to, at the same place relative to it.
  EXPECT_EQ(ReadFile(doc / "docs" / "dos-build.md"),
            ReadFile(fs::path(PELL_SOURCE_DIR) / "docs" / "dos-build.md"));
  EXPECT_TRUE(fs::is_regular_file(doc / "changelog.gz"));
}

// The README line of `--help`, naming the README in `directory`.
std::string ReadmeLine(const std::string& directory) {
  return "README: " + directory + "/README.md\r\n";
}

std::string HelpOf(const fs::path& program) {
  RunResult usage = RunTool(program.string(), {"--help"});
  EXPECT_EQ(usage.exit_code, 0) << program;
  return usage.output;
}

// `--help` names the README where the install put it, whatever prefix cmake --install was
// given, and the install says nothing about it. A program whose documents are gone, or one run
// from its build tree, names the directory the build was configured to install them in.
TEST(Install, HelpNamesTheReadmeUnderEachPrefix) {
  std::optional<std::string> cmake = FindOnPath("cmake");
  if (!cmake) GTEST_SKIP() << "cmake is not on PATH";
  TempDir first;
  TempDir second;
  for (const fs::path& prefix : {first.path(), second.path() / "with a blank" / "usr"}) {
    SCOPED_TRACE(prefix.string());
    RunResult installed =
        RunTool(*cmake, {"--install", PELL_BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(installed.exit_code, 0) << installed.output << installed.error_output;
    EXPECT_EQ(installed.error_output, "");
    fs::path doc = fs::canonical(prefix / "share" / "doc" / "pellaxo");
    ASSERT_TRUE(fs::is_regular_file(doc / "README.md"));
    for (const Program& program : {kPellaxo, kPelluxo}) {
      EXPECT_NE(HelpOf(prefix / "bin" / program.file).find(ReadmeLine(doc.string())),
                std::string::npos)
          << program.name;
    }
  }
  fs::remove_all(first.path() / "share" / "doc" / "pellaxo");
  for (const fs::path& program :
       {first.path() / "bin" / "pellaxo", fs::path(PELL_BUILD_DIR) / "pelluxo"}) {
    EXPECT_NE(HelpOf(program).find(ReadmeLine(PELL_CONFIGURED_DOC_DIR)), std::string::npos)
        << program;
  }
}

// Each page reads on its own, as `man -l` reads a file: in the source tree from anywhere, and
// installed.
TEST(Install, ManualPagesReadOnTheirOwn) {
  std::optional<std::string> man = FindOnPath("man");
  if (!man) GTEST_SKIP() << "man is not installed, so no page can be rendered";
  std::optional<std::string> cmake = FindOnPath("cmake");
  if (!cmake) GTEST_SKIP() << "cmake is not on PATH";
  TempDir prefix;
  ASSERT_EQ(
      RunTool(*cmake, {"--install", PELL_BUILD_DIR, "--prefix", prefix.path().string()}).exit_code,
      0);
  fs::path source_pages = fs::path(PELL_SOURCE_DIR) / "man";
  fs::path installed_pages = prefix.path() / "share" / "man" / "man1";
  for (const fs::path& page :
       {source_pages / "pellaxo.1", source_pages / "pelluxo.1", installed_pages / "pellaxo.1.gz",
        installed_pages / "pelluxo.1.gz"}) {
    SCOPED_TRACE(page.string());
    // Lines wide enough that no phrase is broken or hyphenated.
    RunResult rendered = RunTool(*man, {"-l", "-P", "cat", page.string()}, prefix.path(),
                                 testing_support::EnvironmentWith(
                                     testing_support::EnvironmentWithout({}), {"MANWIDTH=1000"}));
    EXPECT_EQ(rendered.exit_code, 0) << rendered.error_output;
    EXPECT_EQ(rendered.error_output, "");
    for (const char* item : {"pellaxo, pelluxo", "SYNOPSIS", "An empty command line", "--help",
                             "File already exists", "Source is the current directory",
                             "Path not found", "Bad file name", "Illegal function call",
                             "EXIT STATUS", "COMSPEC", "--dry-run", "--verbose", "./--dry-run"}) {
      EXPECT_NE(rendered.output.find(item), std::string::npos) << item;
    }
  }
}

TEST(Install, InstalledProgramsFindTheirInterpretersAndMove) {
  std::optional<std::string> cmake = FindOnPath("cmake");
  if (!cmake) GTEST_SKIP() << "cmake is not on PATH";
  TempDir prefix;
  RunResult installed = RunTool(*cmake, {"--install", PELL_BUILD_DIR, "--prefix", prefix.path().string()});
  ASSERT_EQ(installed.exit_code, 0) << installed.output << installed.error_output;
  ExpectInstalledTree(prefix.path());
  // lintian's overrides belong to the Debian package alone.
  EXPECT_FALSE(fs::exists(prefix.path() / "share" / "lintian"));

  TempDir work;
  for (const Program& program : {kPellaxo, kPelluxo}) {
    SCOPED_TRACE(program.name);
    std::string target = TargetOf((work.path() / (program.file + "-src")).string());
    EXPECT_EQ(MoveWith(prefix.path() / "bin", program, work.path()),
              FullReport(program, target, 2));
  }
}

// Each program runs the interpreter installed beside it and no other: without NDOS, PELLUXO
// cannot start its listing and PELLAXO is not affected.
TEST(Install, EachProgramNeedsItsOwnInstalledInterpreter) {
  std::optional<std::string> cmake = FindOnPath("cmake");
  if (!cmake) GTEST_SKIP() << "cmake is not on PATH";
  TempDir prefix;
  ASSERT_EQ(RunTool(*cmake, {"--install", PELL_BUILD_DIR, "--prefix", prefix.path().string()}).exit_code, 0);
  fs::remove(prefix.path() / "libexec" / "pellaxo" / "ndos.com");

  TempDir work;
  std::string output = MoveWith(prefix.path() / "bin", kPelluxo, work.path());
  std::string target = TargetOf((work.path() / "pelluxo-src").string());
  ExpectErrorReport(output, ReportHead(target), kPelluxo, "Illegal function call");
  EXPECT_EQ(ListNames(work.path() / "pelluxo-src"), (Names{"DATA.BIN", "EMPTY.TXT", "NOEXT"}));
  std::string plain_target = TargetOf((work.path() / "pellaxo-src").string());
  EXPECT_EQ(MoveWith(prefix.path() / "bin", kPellaxo, work.path()),
            FullReport(kPellaxo, plain_target, 2));
}

// packaging/build-deb as a packager runs it (a Release build, checked by lintian); dpkg installs
// the package into a private root with its own database, so the machine's own packages stay as
// they are.
TEST(Install, DebianPackageIsLintianCleanInstallsAndWorks) {
  std::optional<std::string> dpkg = FindOnPath("dpkg");
  std::optional<std::string> dpkg_deb = FindOnPath("dpkg-deb");
  if (!FindOnPath("cpack") || !dpkg || !dpkg_deb) {
    GTEST_SKIP() << "cpack, dpkg or dpkg-deb is not on PATH";
  }
  if (!FindOnPath("lintian")) GTEST_SKIP() << "lintian is not installed to check the package";
  std::optional<std::string> readelf = FindOnPath("readelf");
  if (!readelf) GTEST_SKIP() << "readelf (binutils) is not installed to check the stripping";
  // Beside the build, so that the package's own Release build is only brought up to date.
  fs::path out = fs::path(PELL_BUILD_DIR) / "package";
  RunResult packed =
      RunTool(fs::path(PELL_SOURCE_DIR) / "packaging" / "build-deb", {out.string(), "4"});
  ASSERT_EQ(packed.exit_code, 0) << packed.output << packed.error_output;
  // Lintian's errors and warnings, and an override that matches nothing, fail the build; what
  // it reports besides (information tags) is on standard error.
  std::optional<fs::path> package;
  fs::path printed = packed.output.substr(0, packed.output.find('\n'));
  if (printed.extension() == ".deb" && fs::exists(printed)) package = printed;
  ASSERT_TRUE(package) << packed.output << packed.error_output;

  RunResult control = RunTool(*dpkg_deb, {"--field", package->string(), "Package", "Depends"});
  EXPECT_NE(control.output.find("Package: pellaxo"), std::string::npos) << control.output;
  EXPECT_NE(control.output.find("libc6"), std::string::npos) << control.output;

  TempDir root;
  fs::path database = root.path() / "var" / "lib" / "dpkg";
  fs::create_directories(database / "info");
  fs::create_directories(database / "updates");
  WriteFile(database / "status", "");
  std::string machine_status = ReadFile("/var/lib/dpkg/status");
  // The private database knows none of the libraries the package depends on.
  RunResult unpacked = RunTool(*dpkg, {"--force-not-root", "--force-depends",
                                   "--root=" + root.path().string(), "-i", package->string()});
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.output << unpacked.error_output;
  EXPECT_EQ(ReadFile("/var/lib/dpkg/status"), machine_status);
  EXPECT_NE(ReadFile(database / "status").find("Package: pellaxo"), std::string::npos);

  fs::path prefix = root.path() / "usr";
  ExpectInstalledTree(prefix);
  EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "lintian" / "overrides" / "pellaxo"));
  // The DOS build travels along for DOSBox users, under its 8.3 names, never as COMMAND.COM.
  EXPECT_EQ(ListNames(prefix / "share" / "pellaxo" / "dos"),
            (std::vector<std::string>{"PELLAXO.EXE", "PELLCMD.COM", "PELLNDOS.COM", "PELLUXO.EXE",
                                      "README.TXT"}));
  // Stripped: a Release build without its debug information.
  RunResult sections =
      RunTool(*readelf, {"-S", (prefix / "libexec" / "pellaxo" / "pellaxo").string()});
  EXPECT_EQ(sections.exit_code, 0) << sections.error_output;
  EXPECT_EQ(sections.output.find(".debug_info"), std::string::npos);
  EXPECT_EQ(sections.output.find(".symtab"), std::string::npos);
  // The usage text sends the reader to the README where the package put it: in the private
  // root, /usr/share/doc/pellaxo below that root.
  std::string usage = HelpOf(prefix / "bin" / "pellaxo");
  EXPECT_NE(usage.find(ReadmeLine(fs::canonical(prefix / "share" / "doc" / "pellaxo").string())),
            std::string::npos)
      << usage;
  // The interpreter on musl: glibc's start-up, which reads its tunables, would double the cost
  // of each moved file.
  EXPECT_EQ(ReadFile(prefix / "libexec" / "pellaxo" / "command.com").find("GLIBC_TUNABLES"),
            std::string::npos);
  TempDir work;
  for (const Program& program : {kPellaxo, kPelluxo}) {
    SCOPED_TRACE(program.name);
    std::string target = TargetOf((work.path() / (program.file + "-src")).string());
    EXPECT_EQ(MoveWith(prefix / "bin", program, work.path()), FullReport(program, target, 2));
  }
}

// A machine without musl-dev, staged in a private mount namespace in which an empty directory
// lies over musl's headers and libraries. Exit status 97: the namespace could not hide them.
constexpr int kMuslNotHidden = 97;

RunResult RunWithoutMusl(const std::string& unshare, const fs::path& empty,
                         const std::vector<std::string>& command) {
  std::vector<std::string> args = {
      "--mount", "sh", "-c",
      "for d in /usr/include/x86_64-linux-musl /usr/lib/x86_64-linux-musl; do"
      " if [ -d \"$d\" ]; then mount --bind \"$0\" \"$d\" || exit " +
          std::to_string(kMuslNotHidden) + "; fi; done; exec \"$@\"",
      empty.string()};
  args.insert(args.end(), command.begin(), command.end());
  return RunTool(unshare, args);
}

// Without musl the configure says so in one line and still builds (the slow glibc
// interpreter); the package build refuses to ship that interpreter and makes no package.
TEST(Install, WithoutMuslTheConfigureWarnsInOneLineAndThePackageBuildRefuses) {
  std::optional<std::string> unshare = FindOnPath("unshare");
  std::optional<std::string> cmake = FindOnPath("cmake");
  if (!unshare || !cmake) GTEST_SKIP() << "unshare (util-linux) or cmake is not on PATH";
  TempDir work;
  fs::path empty = work.path() / "empty";
  fs::create_directories(empty);
  RunResult hidden =
      RunWithoutMusl(*unshare, empty, {"test", "!", "-e", "/usr/lib/x86_64-linux-musl/libc.a"});
  if (hidden.exit_code != 0) {
    GTEST_SKIP() << "no private mount namespace here to hide musl in (unshare --mount, then mount "
                    "--bind, as root): "
                 << hidden.error_output;
  }

  fs::path build = work.path() / "build";
  RunResult configured = RunWithoutMusl(*unshare, empty,
                                        {*cmake, "-S", PELL_SOURCE_DIR, "-B", build.string(),
                                         "-DPELL_TESTS=OFF", "-DPELL_BENCHMARKS=OFF"});
  ASSERT_EQ(configured.exit_code, 0) << configured.output << configured.error_output;
  std::vector<std::string> musl_lines;
  std::istringstream all(configured.output + configured.error_output);
  for (std::string line; std::getline(all, line);) {
    if (line.find("musl") != std::string::npos) musl_lines.push_back(line);
  }
  ASSERT_EQ(musl_lines.size(), 1u) << configured.output << configured.error_output;
  EXPECT_TRUE(musl_lines[0].starts_with("Warning: no musl-dev (")) << musl_lines[0];
  EXPECT_NE(musl_lines[0].find("apt-get install musl-dev"), std::string::npos) << musl_lines[0];
  EXPECT_EQ(configured.error_output.find("CMake Warning"), std::string::npos)
      << configured.error_output;

  fs::path out = work.path() / "out";
  RunResult packed = RunWithoutMusl(
      *unshare, empty,
      {(fs::path(PELL_SOURCE_DIR) / "packaging" / "build-deb").string(), out.string(), "2"});
  EXPECT_NE(packed.exit_code, 0);
  // CMake wraps its error's text over indented lines.
  std::string refusal;
  std::istringstream words(packed.error_output);
  for (std::string word; words >> word;) refusal += (refusal.empty() ? "" : " ") + word;
  EXPECT_NE(refusal.find("no musl-dev (/usr/lib/x86_64-linux-musl/crt1.o is missing; apt-get "
                         "install musl-dev); PELL_REQUIRE_MUSL refuses the interpreter on static "
                         "glibc"),
            std::string::npos)
      << packed.error_output;
  EXPECT_EQ(packed.output, "");
  for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
    EXPECT_NE(entry.path().extension(), ".deb") << entry.path();
  }
}

}  // namespace
