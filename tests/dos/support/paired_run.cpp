/*
 * Runs cases on two equal trees, one on DOSBox's drive C: and one in a temporary directory for the
 * Linux program, and compares what the two runs leave behind. RunPaired writes the trees and
 * queues the batch lines for the whole list, starts DOSBox once, and only then runs the Linux
 * program case by case. A case's index names its directory on both sides, which is what pairs the
 * two trees. CheckEachCase hands the filled results to a check, usually built on ExpectSameAsLinux
 * with an absolute expectation added.
 */
#include "dos/support/paired_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace dos_testing {

namespace {

testing_support::RunResult RunOnLinux(const PairedCase& c, const fs::path& root) {
  testing_support::ProgramRun run;
  run.path = testing_support::BuiltProgram(c.program.linux_file);
  // The whole tail is one argument, blanks included, as DOS passes it unsplit.
  run.args = {c.tail};
  run.working_directory = root / "DEST";
  std::vector<std::string> settings;
  if (!c.comspec.empty()) settings.push_back("COMSPEC=" + c.comspec);
  // Both variables are taken out first, so a COMSPEC set on the host cannot reach a case that
  // leaves it empty.
  run.environment = testing_support::EnvironmentWith(
      testing_support::EnvironmentWithout({"COMSPEC", "PELL_SCRIPTED_DOS"}), settings);
  run.timeout = std::chrono::seconds(300);
  return testing_support::RunProgram(run);
}

}  // namespace

void MakeFiles(const fs::path& root, const std::vector<File>& files) {
  fs::create_directories(root);
  for (const File& file : files) {
    if (file.path.ends_with('/')) {
      fs::create_directories(root / file.path);
    } else {
      // Parents are made for each file, so SRC/A/B.TXT needs no entries for SRC/ or SRC/A/ before
      // it.
      fs::create_directories((root / file.path).parent_path());
      testing_support::WriteFile(root / file.path, file.content);
    }
  }
}

Tree CaseTree(const fs::path& root) {
  Tree tree = ReadTree(root);
  // A path without '/' stands in the root itself: OUT.TXT goes, while DEST (a directory) and
  // DEST/OUT.TXT stay. A case's own file placed there is left out too.
  std::erase_if(tree, [&](const auto& entry) {
    return entry.first.find('/') == std::string::npos && entry.second != "<dir>";
  });
  return tree;
}

PairedCase CaseOf(const DosProgram& program, const std::string& label, std::vector<File> files) {
  PairedCase c;
  c.label = program.name + ": " + label;
  c.program = program;
  c.files = std::move(files);
  return c;
}

std::vector<PairedCase> ForBothPrograms(const std::function<PairedCase(const DosProgram&)>& make) {
  return {make(kPellaxo), make(kPelluxo)};
}

// Replaces batch lines the case already had; it does not add to them.
PairedCase Around(PairedCase c, std::vector<std::string> before, std::vector<std::string> after) {
  c.dos_before = std::move(before);
  c.dos_after = std::move(after);
  return c;
}

::testing::AssertionResult RunPaired(DosBox& dosbox, const std::vector<PairedCase>& cases,
                                     std::vector<PairedResult>* results_out,
                                     std::chrono::seconds limit) {
  testing_support::TempDir linux_root;
  std::vector<PairedResult>& results = *results_out;
  results.assign(cases.size(), PairedResult{});
  for (size_t i = 0; i < cases.size(); ++i) {
    const PairedCase& c = cases[i];
    const std::string name = "C" + std::to_string(i);
    results[i].dos_dir = dosbox.C() / name;
    MakeFiles(results[i].dos_dir, c.files);
    MakeFiles(linux_root.path() / name, c.files);
    // DEST must exist even when no file names it: the batch changes into it and the Linux program
    // starts there.
    fs::create_directories(results[i].dos_dir / "DEST");
    fs::create_directories(linux_root.path() / name / "DEST");
    // Taken after DEST is made, or a refused run would seem to have added it.
    results[i].before = CaseTree(results[i].dos_dir);

    dosbox.Line("CD \\" + name + "\\DEST");
    dosbox.Line("SET COMSPEC=" +
                (c.comspec.empty() ? c.dos_program_dir + c.program.interpreter : c.comspec));
    for (const std::string& line : c.dos_before) dosbox.Line(line);
    // The parts are joined as they stand, so a launcher brings its own blank and the program
    // directory its own backslash. The defaults give D:\PELLAXO.EXE ..\SRC > ..\OUT.TXT.
    dosbox.Line(c.dos_launcher + c.dos_program_dir + c.program.executable + " " + c.tail +
                (c.dos_redirections.empty() ? "" : " " + c.dos_redirections));
    // Must follow the program directly, since a later command can change ERRORLEVEL. The path
    // counts on DEST still being the current directory.
    dosbox.SaveErrorLevel("..\\LEVEL.TXT");
    for (const std::string& line : c.dos_after) dosbox.Line(line);
    dosbox.Line("SET COMSPEC=Z:\\COMMAND.COM");
    dosbox.Line("CD \\");
  }
  // The limit covers all cases together, while each Linux run has its own.
  const std::string failure = dosbox.Run(limit);
  if (!failure.empty()) return ::testing::AssertionFailure() << failure;

  for (size_t i = 0; i < cases.size(); ++i) {
    PairedResult& result = results[i];
    result.dos_report = ReadIfExists(result.dos_dir / "OUT.TXT");
    result.dos_level = ReadErrorLevel(result.dos_dir / "LEVEL.TXT");
    result.dos_after = CaseTree(result.dos_dir);
    const fs::path root = linux_root.path() / ("C" + std::to_string(i));
    testing_support::RunResult run = RunOnLinux(cases[i], root);
    result.linux_report = run.output;
    result.linux_exit = run.exit_code;
    result.linux_after = CaseTree(root);
  }
  return ::testing::AssertionSuccess();
}

void CheckEachCase(const std::vector<PairedCase>& cases, const CaseCheck& check,
                   std::chrono::seconds limit) {
  DosBox dosbox;
  CheckEachCase(dosbox, cases, check, limit);
}

void CheckEachCase(DosBox& dosbox, const std::vector<PairedCase>& cases, const CaseCheck& check,
                   std::chrono::seconds limit) {
  std::vector<PairedResult> results;
  // A failure here leaves only this function; a calling test goes on unless it checks for it.
  ASSERT_TRUE(RunPaired(dosbox, cases, &results, limit));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    check(cases[i], results[i]);
  }
}

void ExpectSameAsLinux(const PairedResult& result, const std::string& label) {
  EXPECT_EQ(WithoutErrorLocation(result.dos_report), WithoutErrorLocation(result.linux_report))
      << label;
  EXPECT_EQ(result.dos_level, result.linux_exit) << label;
  // The maps compare paths and contents, so a missing, extra or changed file fails, as does a name
  // in another case.
  EXPECT_EQ(result.dos_after, result.linux_after) << label;
}

void ExpectCompleteLikeLinux(const PairedCase& c, const PairedResult& result) {
  ExpectSameAsLinux(result, c.label);
  // Agreement with Linux alone would let both programs fail in the same way.
  EXPECT_EQ(result.dos_level, 0) << c.label;
  EXPECT_THAT(result.dos_report, ::testing::HasSubstr(c.program.name + " has moved")) << c.label;
}

void ExpectFilesLeftLikeLinux(const PairedCase& c, const PairedResult& result) {
  ExpectSameAsLinux(result, c.label);
  EXPECT_EQ(result.dos_level, 2) << c.label;
  EXPECT_THAT(result.dos_report, ::testing::HasSubstr(c.program.name + " has moved")) << c.label;
}

void ExpectRefusedLikeLinux(const PairedCase& c, const PairedResult& result) {
  ExpectSameAsLinux(result, c.label);
  EXPECT_EQ(result.dos_level, 1) << c.label;
  // Only the DOS tree is compared with the start; the Linux tree is already held equal to it.
  EXPECT_EQ(result.dos_after, result.before) << c.label;
}

void ExpectMoved(const PairedResult& result, const std::string& name) {
  EXPECT_EQ(result.dos_after.count("DEST/" + name), 1u) << name;
  EXPECT_EQ(result.dos_after.count("SRC/" + name), 0u) << name;
}

}  // namespace dos_testing
