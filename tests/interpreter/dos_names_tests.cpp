// The built interpreters, started as the programs start them (`/C line`), on texts that DOS's
// name rules read otherwise than a host would: a redirection to a name longer than 8.3, or to
// no DOS name at all, and padded forms of "." and "..". Each case records the whole temporary
// tree before and after, and names every entry the command changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/support/tree_check.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::ProgramRun;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::SnapshotTree;
using testing_support::TempDir;
using testing_support::Tree;
using testing_support::TreeChanges;
using testing_support::WriteFile;
using Lines = std::vector<std::string>;

const std::vector<std::string> kBothInterpreters = {"command.com", "ndos.com"};

struct NameCase {
  std::string line;
  std::vector<std::pair<std::string, std::string>> files;  // made first: path, content
  std::string output;
  Lines changes;  // "new P", "gone P" or "changed P", in the order of the paths
};

// "new P" for each entry the command made, "gone P" and "changed P" likewise.
Lines ChangedPaths(const Tree& before, const Tree& after) {
  Lines changed;
  for (const testing_support::TreeChange& change : TreeChanges(before, after)) {
    changed.push_back((!change.before  ? "new "
                       : !change.after ? "gone "
                                       : "changed ") +
                      change.path);
  }
  return changed;
}

void RunCases(const std::vector<NameCase>& cases) {
  for (const NameCase& c : cases) {
    for (const std::string& interpreter : kBothInterpreters) {
      SCOPED_TRACE(c.line + " (" + interpreter + ")");
      TempDir root;
      fs::create_directories(root.path() / "SRC");
      WriteFile(root.path() / "SRC" / "E.TXT", "");
      for (const auto& [path, content] : c.files) {
        fs::create_directories((root.path() / path).parent_path());
        WriteFile(root.path() / path, content);
      }
      Tree before = SnapshotTree(root.path());
      ProgramRun run;
      run.path = BuiltProgram(interpreter);
      run.args = {"/C", c.line};
      run.working_directory = root.path();

      RunResult result = RunProgram(run);

      EXPECT_EQ(result.output, c.output);
      EXPECT_EQ(result.exit_code, 0);
      Tree after = SnapshotTree(root.path());
      // Every other entry, the host files DOS does not see among them, kept every byte.
      EXPECT_EQ(ChangedPaths(before, after), c.changes);
    }
  }
}

// A redirection names its file by DOS's rules: a longer name is cut to 8.3, as DOS cuts it,
// and a text that is no DOS file name names nothing ("File creation error", or for input "File
// not found"). The host file spelled as written, which DOS does not see, is never opened: a
// listing written into it would cut the user's data.
TEST(DosNames, RedirectionNamesItsFileByDosRules) {
  const std::string kData = "the user's own data\r\n";
  RunCases({
      {"DIR SRC > LONGFILENAME.TXT", {{"LONGFILENAME.TXT", kData}}, "", {"new LONGFILE.TXT"}},
      {"DIR SRC >> longfilename.txt",
       {{"longfilename.txt", kData}, {"LONGFILE.TXT", "before\r\n"}},
       "",
       {"changed LONGFILE.TXT"}},
      {"DIR SRC > REPORT.TEXT", {{"REPORT.TEXT", kData}}, "", {"new REPORT.TEX"}},
      {"DIR SRC > SRC\\LONGFILENAME", {{"SRC/LONGFILENAME", kData}}, "", {"new SRC/LONGFILE"}},
      {"DIR SRC > \"LONG NAME.TXT\"", {{"LONG NAME.TXT", kData}}, "File creation error\r\n", {}},
      {"DIR SRC > A.B.C", {{"A.B.C", kData}}, "File creation error\r\n", {}},
      {"DIR SRC > .PROFILE", {{".PROFILE", kData}}, "File creation error\r\n", {}},
      {"DIR SRC > X+Y", {{"X+Y", kData}}, "File creation error\r\n", {}},
      // The answer to DEL's question would come from the host file of the long name.
      {"DEL SRC\\*.* < ANSWERFILE.TXT", {{"ANSWERFILE.TXT", "Y\r\n"}}, "File not found\r\n", {}},
      {"DIR SRC > DIR1.LST", {}, "", {"new DIR1.LST"}},
  });
}

// ". " and ".. " are the padded "." and "..": the step, unless a host entry is spelled exactly
// so, which the text could mean as well; then it names nothing, and nothing is deleted.
TEST(DosNames, PaddedDotsAreStepsOnlyWhereNoEntryIsSpelledSo) {
  RunCases({
      {"DEL \"SRC\\.. \\P.TXT\"", {{"P.TXT", ""}}, "", {"gone P.TXT"}},
      {"DEL \"SRC\\. \\E.TXT\"", {}, "", {"gone SRC/E.TXT"}},
      {"DEL \"SRC\\.. \\P.TXT\"", {{"P.TXT", ""}, {"SRC/.. /P.TXT", ""}}, "Path not found\r\n", {}},
      {"DEL \"SRC\\. \\E.TXT\"", {{"SRC/. /E.TXT", ""}}, "Path not found\r\n", {}},
  });
}

}  // namespace
