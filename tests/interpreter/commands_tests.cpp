// The built interpreter, started as the programs start it (`/C line`), on real directories.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/dos_path.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::DosPathOf;
using testing_support::ListNames;
using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

const std::string kPlain = "command.com";
const std::string kNdos = "ndos.com";
const std::string kMaskedDateTime = "MM-DD-YY  HH:MMx";
const std::string kAllFilesQuestion =
    "All files in directory will be deleted!\r\nAre you sure (Y/N)?";

// The DOS form of a host directory, names in upper case as the listing shows them.
std::string DosPath(const fs::path& host) {
  return testing_support::Upper(DosPathOf(host));
}

// Does "MM-DD-YY  HH:MMx" (hours blank-padded, x = a or p) stand at `at`?
bool IsDateTimeAt(const std::string& text, size_t at) {
  static constexpr std::string_view kShape = "99-99-99  19:99x";
  if (text.size() - at < kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    char c = text[at + i];
    bool fits = kShape[i] == '9'   ? (c >= '0' && c <= '9')
                : kShape[i] == '1' ? (c == ' ' || c == '1')
                : kShape[i] == 'x' ? (c == 'a' || c == 'p')
                                   : c == kShape[i];
    if (!fits) return false;
  }
  return true;
}

// Dates and times depend on when the fixture was made; everything else is compared exactly.
std::string MaskDateTimes(std::string text) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (IsDateTimeAt(text, at)) text.replace(at, kMaskedDateTime.size(), kMaskedDateTime);
  }
  return text;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// SRC holds zero-byte and non-empty files, a name without extension, a lower-case host name, a
// long host name that DOS cannot see, a read-only file and a subdirectory.
class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    src_ = dir_.path() / "SRC";
    fs::create_directory(src_);
    WriteFile(src_ / "EMPTY.TXT", "");
    WriteFile(src_ / "README", "");
    WriteFile(src_ / "DATA.BIN", "0123456789");
    WriteFile(src_ / "lower.txt", "");
    WriteFile(src_ / "a very long name.text", "");
    WriteFile(src_ / "RO.TXT", "");
    fs::permissions(src_ / "RO.TXT", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(src_ / "SUB");
  }

  RunResult Run(const std::string& program, const std::string& line,
                std::optional<std::vector<std::string>> environment = std::nullopt,
                const std::string& stdin_text = "") {
    ProgramRun run;
    run.path = BuiltProgram(program);
    run.args = {"/C", line};
    run.working_directory = dir_.path();
    run.environment = std::move(environment);
    run.stdin_text = stdin_text;
    RunResult result = RunProgram(run);
    EXPECT_EQ(result.exit_code, 0) << line;
    return result;
  }

  std::string Listing(const std::string& program, const std::string& dir_command) {
    Run(program, dir_command + " > OUT.LST");
    return MaskDateTimes(ReadFile(dir_.path() / "OUT.LST"));
  }

  std::vector<std::string> SourceNames() { return ListNames(src_); }

  TempDir dir_;
  fs::path src_;
};

// The plain interpreter lists SRC's files alone when the attributes leave directories out; a
// directory named alone is listed whole, and in the full form of its path.
TEST_F(InterpreterTest, PlainListingsOfTheFilesAndOfTheWholeDirectory) {
  const std::string d = " " + kMaskedDateTime;
  const struct {
    std::string command;
    std::vector<std::string> directory_rows;
    std::string totals;
  } kCases[] = {
      {"DIR SRC\\*.* /A:-D-H-S", {}, "        5 file(s)        10 bytes"},
      {"dir " + DosPath(src_), {"SUB          <DIR>    " + d}, "        6 file(s)        10 bytes"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> expected = {
        " Volume in drive C has no label",
        " Directory of " + DosPath(src_),
        "",
        "DATA     BIN        10" + d,
        "EMPTY    TXT         0" + d,
        "LOWER    TXT         0" + d,
        "README               0" + d,
        "RO       TXT         0" + d,
    };
    expected.insert(expected.end(), c.directory_rows.begin(), c.directory_rows.end());
    expected.push_back(c.totals);
    expected.push_back("                 1073741824 bytes free");
    EXPECT_EQ(Listing(kPlain, c.command), Lines(expected)) << c.command;
  }
}

TEST_F(InterpreterTest, NdosListingWithoutHeaderAndFooter) {
  const std::string d = "  " + kMaskedDateTime;
  // The command the system gives NDOS, with the target as an absolute path.
  EXPECT_EQ(Listing(kNdos, "DIR " + DosPath(src_) + "\\*.* /A:-D-H-S /K /M"),
            Lines({
                "DATA.BIN           10" + d,
                "EMPTY.TXT           0" + d,
                "LOWER.TXT           0" + d,
                "README              0" + d,
                "RO.TXT              0" + d,
            }));
}

TEST_F(InterpreterTest, NdosListingWithHeaderAndFooter) {
  const std::string d = "  " + kMaskedDateTime;
  EXPECT_EQ(Listing(kNdos, "DIR SRC\\R*.*"),
            Lines({
                " Volume in drive C is unlabeled",
                " Directory of  " + DosPath(src_) + "\\R*.*",
                "",
                "README              0" + d,
                "RO.TXT              0" + d,
                "          0 bytes in 2 files and 0 dirs",
                "   1073741824 bytes free",
            }));
  EXPECT_EQ(Listing(kNdos, "DIR SRC /A:D /M"),
            Lines({
                " Volume in drive C is unlabeled",
                " Directory of  " + DosPath(src_) + "\\*.*",
                "",
                "SUB             <DIR>" + d,
            }));
}

TEST_F(InterpreterTest, ListingOfTheCurrentDirectoryNamesItAsDosReportsIt) {
  ProgramRun run;
  run.path = BuiltProgram(kPlain);
  run.args = {"/C", "DIR /A:R"};
  run.working_directory = src_;
  RunResult result = RunProgram(run);
  EXPECT_EQ(MaskDateTimes(result.output),
            Lines({
                " Volume in drive C has no label",
                " Directory of " + DosPath(src_),
                "",
                "RO       TXT         0 " + kMaskedDateTime,
                "        1 file(s)         0 bytes",
                "                 1073741824 bytes free",
            }));
}

// A listing redirected into the directory it lists shows its own file as the redirection made
// it, empty, even where the lines before it have long been written to it.
TEST_F(InterpreterTest, ListingIntoTheListedDirectoryShowsItsFileEmpty) {
  for (int i = 0; i < 500; ++i) WriteFile(src_ / ("F" + std::to_string(i) + ".DAT"), "");
  ProgramRun run;
  run.path = BuiltProgram(kPlain);
  run.args = {"/C", "DIR *.* > ZZ.LST"};
  run.working_directory = src_;
  ASSERT_EQ(RunProgram(run).exit_code, 0);
  std::string listing = ReadFile(src_ / "ZZ.LST");
  size_t line = listing.find("\r\nZZ       LST ");
  ASSERT_NE(line, std::string::npos) << listing;
  EXPECT_GT(line, 16u * 1024);
  EXPECT_EQ(listing.substr(line + 2, 23), "ZZ       LST         0 ");
}

TEST_F(InterpreterTest, ListingErrorsGoWhereTheListingGoes) {
  const std::string plain_header =
      Lines({" Volume in drive C has no label", " Directory of " + DosPath(src_), ""});
  const std::string ndos_header =
      Lines({" Volume in drive C is unlabeled", " Directory of  " + DosPath(src_) + "\\NOSUCH.*", ""});
  const struct {
    std::string program, line, listing;
  } cases[] = {
      {kPlain, "DIR SRC\\NOSUCH", plain_header + Lines({"File not found"})},
      {kPlain, "DIR SRC\\SUB /A:-D", Lines({" Volume in drive C has no label",
                                            " Directory of " + DosPath(src_ / "SUB"), "",
                                            "File not found"})},
      {kNdos, "DIR SRC\\NOSUCH", ndos_header + Lines({"File not found"})},
      {kNdos, "DIR SRC\\NOSUCH /K /M", Lines({"File not found"})},
      {kPlain, "DIR NODIR\\*.*", Lines({"Path not found"})},
      {kNdos, "DIR NODIR\\SUB\\*.* /K", Lines({"Path not found"})},
      {kPlain, "DIR D:\\", Lines({"Invalid drive"})},
      {kPlain, "DIR SRC /K", Lines({"Invalid switch - /K"})},
      {kPlain, "DIR SRC /A:-D /M", Lines({"Invalid switch - /M"})},
      {kNdos, "DIR SRC /W", Lines({"Invalid switch - /W"})},
      {kPlain, "DIR SRC SUB", Lines({"Too many parameters - SUB"})},
      {kNdos, "FORMAT C:", Lines({"Bad command or file name"})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Listing(c.program, c.line), c.listing) << c.program << ": " << c.line;
  }
}

TEST_F(InterpreterTest, DeleteRemovesExactlyTheMatchingVisibleFiles) {
  EXPECT_EQ(Run(kPlain, "DEL SRC\\EMPTY.TXT").output, "");
  EXPECT_EQ(SourceNames(), (std::vector<std::string>{"DATA.BIN", "README", "RO.TXT", "SUB",
                                                     "a very long name.text", "lower.txt"}));

  // The read-only file is refused and the rest still go; the long host name and the directory
  // are outside DOS's view of files and stay.
  EXPECT_EQ(Run(kNdos, "ERASE SRC\\*.*", std::nullopt, "y\r\n").output,
            kAllFilesQuestion + "y\r\nAccess denied\r\n");
  EXPECT_EQ(SourceNames(), (std::vector<std::string>{"RO.TXT", "SUB", "a very long name.text"}));
}

// Typed by hand, a delete of every name of a directory would take the files with data too: it
// waits for a Y first. Anything else, and the end of the input, keeps every file.
TEST_F(InterpreterTest, DeleteOfEveryNameAsksFirst) {
  const std::vector<std::string> kAll = SourceNames();
  const std::vector<std::string> kKeptByDos = {"RO.TXT", "SUB", "a very long name.text"};
  const struct {
    std::string pattern, answer;
    bool deletes;
  } cases[] = {
      {"*.*", "Y\r\n", true},
      {"*.*", "y\n", true},
      {"*", "y\r\n", true},  // a bare * is every file, with or without extension
      {"????????.???", "Y\r\n", true},
      {"*.???", "Y", true},  // a last line without line end is an answer too
      {"?*.*", "Y\r\n", true},
      {"????????", "Y\r\n", true},
      {"*.*", "N\r\n", false},
      {"*.*", "\r\n", false},
      {"*.*", "", false},  // the end of input is No
      {"*.*", "yes\r\n", false},
      {"*.*", " y\r\n", false},
      {"*.*", "\x1Ay\r\n", false},  // Ctrl-Z ends the input before the answer
  };
  for (const std::string& program : {kPlain, kNdos}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(program + " DEL " + c.pattern + " answered " + c.answer);
      SetUp();
      std::string echoed = c.answer.substr(0, c.answer.find_first_of("\r\n\x1A"));
      std::string output = Run(program, "DEL SRC\\" + c.pattern, std::nullopt, c.answer).output;
      EXPECT_EQ(output,
                kAllFilesQuestion + echoed + "\r\n" + (c.deletes ? "Access denied\r\n" : ""));
      EXPECT_EQ(SourceNames(), c.deletes ? kKeptByDos : kAll);
      fs::remove_all(src_);
    }
  }
}

// Patterns that leave some name out delete without a question, as a single name does.
TEST_F(InterpreterTest, DeleteOfSomeNamesDoesNotAsk) {
  const struct {
    std::string pattern;
    std::vector<std::string> left;
  } cases[] = {
      {"*.TXT", {"DATA.BIN", "README", "RO.TXT", "SUB", "a very long name.text"}},
      {"E*.*", {"DATA.BIN", "README", "RO.TXT", "SUB", "a very long name.text", "lower.txt"}},
      // A `?` also fits the blanks that pad a shorter name: only the eight-letter name stays.
      {"???????.???", {"EIGHTCHR.TXT", "RO.TXT", "SUB", "a very long name.text"}},
      {"*.",
       {"DATA.BIN", "EIGHTCHR.TXT", "EMPTY.TXT", "RO.TXT", "SUB", "a very long name.text",
        "lower.txt"}},
      {"*.??",
       {"DATA.BIN", "EIGHTCHR.TXT", "EMPTY.TXT", "RO.TXT", "SUB", "a very long name.text",
        "lower.txt"}},
      // Longer than a name holds: DOS would cut it and match another name, so nothing matches.
      {"?????????.*",
       {"DATA.BIN", "EIGHTCHR.TXT", "EMPTY.TXT", "README", "RO.TXT", "SUB", "a very long name.text",
        "lower.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    SetUp();
    WriteFile(src_ / "EIGHTCHR.TXT", "");
    std::string output = Run(kPlain, "DEL SRC\\" + c.pattern, std::nullopt, "N\r\n").output;
    EXPECT_EQ(output.find("Are you sure"), std::string::npos) << output;
    EXPECT_EQ(SourceNames(), c.left);
    fs::remove_all(src_);
  }
}

// The question goes to the console even when the command's output is redirected, and the answer
// comes from the command's own input redirection when it has one.
TEST_F(InterpreterTest, DeleteQuestionUsesTheConsoleAndTheCommandsInput) {
  WriteFile(dir_.path() / "YES.TXT", "y\r\n");
  EXPECT_EQ(Run(kNdos, "DEL SRC\\*.* > LOG.TXT < YES.TXT", std::nullopt, "n\r\n").output,
            kAllFilesQuestion + "y\r\n");
  EXPECT_EQ(ReadFile(dir_.path() / "LOG.TXT"), "Access denied\r\n");
  EXPECT_EQ(SourceNames(), (std::vector<std::string>{"RO.TXT", "SUB", "a very long name.text"}));
}

// In a session the answer is the line after the command, read from the same input.
TEST_F(InterpreterTest, SessionReadsTheAnswerFromTheNextLine) {
  ProgramRun run;
  run.working_directory = dir_.path();
  const std::string prompt = DosPath(dir_.path()) + ">";
  for (const std::string& program : {kPlain, kNdos}) {
    SCOPED_TRACE(program);
    run.path = BuiltProgram(program);
    run.stdin_text = "DEL SRC\\*.*\r\nn\r\nDEL SRC\\EMPTY.TXT\r\nexit\r\n";
    RunResult result = RunProgram(run);
    EXPECT_EQ(result.output, prompt + kAllFilesQuestion + "n\r\n" + prompt + prompt);
    EXPECT_FALSE(fs::exists(src_ / "EMPTY.TXT"));
    EXPECT_TRUE(fs::exists(src_ / "DATA.BIN"));
    WriteFile(src_ / "EMPTY.TXT", "");
  }
  run.stdin_text = "DEL SRC\\*.*\r\nY\r\nDIR SRC\\DATA.BIN > OUT.LST\r\n";
  RunResult result = RunProgram(run);
  EXPECT_EQ(result.output,
            prompt + kAllFilesQuestion + "Y\r\nAccess denied\r\n" + prompt + prompt + "\r\n");
  EXPECT_FALSE(fs::exists(src_ / "DATA.BIN"));
  EXPECT_TRUE(fs::exists(dir_.path() / "OUT.LST")) << "the line after the answer still ran";
}

TEST_F(InterpreterTest, DeleteReportsWhatItCannotDo) {
  const struct {
    std::string program, line, output;
  } cases[] = {
      {kPlain, "DEL SRC\\NOSUCH.TXT", "File not found\r\n"},
      {kNdos, "DEL NODIR\\EMPTY.TXT", "Path not found\r\n"},
      {kPlain, "DEL", "Required parameter missing\r\n"},
      {kPlain, "DEL SRC\\SUB", "File not found\r\n"},  // a directory is never deleted
      {kNdos, "DEL \"\"", "File not found\r\n"},
      {kNdos, "DEL %NOSUCH%", "Required parameter missing\r\n"},
      {kPlain, "DEL /P SRC\\EMPTY.TXT", "Invalid switch - /P\r\n"},
      {kPlain, "DEL SRC\\RO.TXT", "Access denied\r\n"},
      {kPlain, "DEL D:\\X", "Invalid drive\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.program, c.line).output, c.output) << c.line;
  EXPECT_EQ(SourceNames().size(), 7u) << "nothing was deleted";
}

TEST_F(InterpreterTest, DeleteTakesSeveralPathsAndGoesOnAfterAMiss) {
  EXPECT_EQ(Run(kPlain, "DEL SRC\\EMPTY.TXT SRC\\NOSUCH SRC\\README").output, "File not found\r\n");
  EXPECT_FALSE(fs::exists(src_ / "EMPTY.TXT"));
  EXPECT_FALSE(fs::exists(src_ / "README"));
}

// Names with the interpreters' special characters, written the way the system composes its
// delete commands: each deletes that one file and runs nothing else.
TEST_F(InterpreterTest, EscapedNamesDeleteExactlyThatFile) {
  for (const std::string name : {"A^B.TXT", "100%.TXT", "A", "B.TXT", "X&Y"}) WriteFile(src_ / name, "");
  Run(kNdos, "DEL SRC\\A\x18^B.TXT");
  Run(kNdos, "DEL SRC\\100\x18%.TXT");
  EXPECT_FALSE(fs::exists(src_ / "A^B.TXT"));
  EXPECT_FALSE(fs::exists(src_ / "100%.TXT"));
  EXPECT_TRUE(fs::exists(src_ / "A") && fs::exists(src_ / "B.TXT"));

  WriteFile(src_ / "A^B.TXT", "");
  Run(kPlain, "DEL SRC\\A^B.TXT");
  Run(kPlain, "DEL SRC\\X&Y");
  EXPECT_FALSE(fs::exists(src_ / "A^B.TXT"));
  EXPECT_FALSE(fs::exists(src_ / "X&Y"));
  EXPECT_TRUE(fs::exists(src_ / "A") && fs::exists(src_ / "B.TXT"));
}

TEST_F(InterpreterTest, NdosRunsEachCommandOfALineWithItsVariables) {
  std::vector<std::string> environment =
      testing_support::EnvironmentWith(testing_support::EnvironmentWithout({}), {"TARGET=SRC\\"});
  Run(kNdos, "DEL %target%EMPTY.TXT > ONE.LST ^ DIR %TARGET%EMPTY.TXT /K /M > TWO.LST", environment);
  EXPECT_FALSE(fs::exists(src_ / "EMPTY.TXT"));
  EXPECT_EQ(ReadFile(dir_.path() / "ONE.LST"), "");
  EXPECT_EQ(ReadFile(dir_.path() / "TWO.LST"), "File not found\r\n");
}

TEST_F(InterpreterTest, RedirectionsCreateAppendAndRequireInput) {
  Run(kPlain, "DEL NOSUCH >> LOG.TXT");
  Run(kNdos, "DEL NOSUCH >>LOG.TXT");
  EXPECT_EQ(ReadFile(dir_.path() / "LOG.TXT"), "File not found\r\nFile not found\r\n");
  Run(kPlain, "DEL NOSUCH > log.txt");  // `>` truncates, and finds the file in any case
  EXPECT_EQ(ReadFile(dir_.path() / "LOG.TXT"), "File not found\r\n");

  EXPECT_EQ(Run(kPlain, "DEL SRC\\EMPTY.TXT < NOSUCH.TXT").output, "File not found\r\n");
  EXPECT_TRUE(fs::exists(src_ / "EMPTY.TXT"));
  EXPECT_EQ(Run(kPlain, "DEL SRC\\EMPTY.TXT < LOG.TXT").output, "");
  EXPECT_FALSE(fs::exists(src_ / "EMPTY.TXT"));

  EXPECT_EQ(Run(kNdos, "DEL SRC\\README > NODIR\\OUT.LST").output, "File creation error\r\n");
  EXPECT_TRUE(fs::exists(src_ / "README"));
}

TEST_F(InterpreterTest, RefusedLinesRunNothing) {
  const struct {
    std::string program, line, output;
  } cases[] = {
      {kPlain, "DEL SRC\\EMPTY.TXT | MORE", "Pipes are not supported\r\n"},
      {kNdos, "DEL SRC\\EMPTY.TXT ^ DIR | MORE", "Pipes are not supported\r\n"},
      {kNdos, "DEL SRC\\EMPTY.TXT >", "Syntax error\r\n"},
      {kPlain, "REM DEL SRC\\EMPTY.TXT > X", ""},
      {kNdos, "REM x ^ DEL SRC\\EMPTY.TXT", ""},
      {kNdos, "   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.program, c.line).output, c.output) << c.line;
  EXPECT_TRUE(fs::exists(src_ / "EMPTY.TXT"));
  EXPECT_FALSE(fs::exists(dir_.path() / "X"));
}

// Refusals a healthy Linux does not give, from the scripted DOS that the interpreter inherits.
TEST_F(InterpreterTest, ScriptedRefusalsAreReportedAndTheRestGoesOn) {
  const struct {
    std::string rules, program, line, output;
  } cases[] = {
      // A sharing violation on one file: reported like a read-only file, the others still go.
      {"delete@EMPTY=32", kPlain, "DEL SRC\\*.TXT", "Access denied\r\nAccess denied\r\n"},
      {"create@OUT.LST=5", kNdos, "DIR SRC > OUT.LST", "File creation error\r\n"},
      {"findmatches=5", kNdos, "DIR SRC /K", "Access denied\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> environment = testing_support::EnvironmentWith(
        testing_support::EnvironmentWithout({}), {"PELL_SCRIPTED_DOS=" + c.rules});
    EXPECT_EQ(Run(c.program, c.line, environment).output, c.output) << c.rules;
  }
  EXPECT_TRUE(fs::exists(src_ / "EMPTY.TXT"));
  EXPECT_FALSE(fs::exists(src_ / "lower.txt"));
  EXPECT_FALSE(fs::exists(dir_.path() / "OUT.LST"));
}

// A listing that could not be written whole is not left behind to be read as if it were: the
// file that `>` made is removed. A file appended to keeps what it held.
TEST_F(InterpreterTest, RedirectionFileThatCouldNotBeWrittenWholeIsRemoved) {
  auto scripted = [](const std::string& rules) {
    return testing_support::EnvironmentWith(testing_support::EnvironmentWithout({}),
                                            {"PELL_SCRIPTED_DOS=" + rules});
  };
  for (const std::string& program : {kPlain, kNdos}) {
    EXPECT_EQ(Run(program, "DIR SRC > OUT.LST", scripted("write#1=29")).output,
              "Insufficient disk space\r\n")
        << program;
    EXPECT_FALSE(fs::exists(dir_.path() / "OUT.LST")) << program;
  }
  WriteFile(dir_.path() / "LOG.TXT", "kept\r\n");
  EXPECT_EQ(Run(kPlain, "DIR SRC >> LOG.TXT", scripted("write#1=29")).output,
            "Insufficient disk space\r\n");
  EXPECT_EQ(ReadFile(dir_.path() / "LOG.TXT"), "kept\r\n");
  // A refused close is as bad as a refused write: the data may not have reached the disk.
  EXPECT_EQ(Run(kNdos, "DIR SRC > OUT.LST", scripted("close#1=5")).output,
            "Insufficient disk space\r\n");
  EXPECT_FALSE(fs::exists(dir_.path() / "OUT.LST"));
}

TEST_F(InterpreterTest, ReadsCommandLinesFromStandardInputUntilExit) {
  ProgramRun run;
  run.path = BuiltProgram(kNdos);
  run.working_directory = dir_.path();
  run.stdin_text = "DEL SRC\\EMPTY.TXT\r\n\r\nexit\r\nDEL SRC\\README\r\n";
  RunResult result = RunProgram(run);
  EXPECT_EQ(result.exit_code, 0);
  const std::string prompt = DosPath(dir_.path()) + ">";
  EXPECT_EQ(result.output, prompt + prompt + prompt);
  EXPECT_FALSE(fs::exists(src_ / "EMPTY.TXT"));
  EXPECT_TRUE(fs::exists(src_ / "README"));

  // The end of input ends the session too; a last line without line end still runs.
  run.path = BuiltProgram(kPlain);
  run.stdin_text = "DEL NOSUCH\nDEL SRC\\README";
  result = RunProgram(run);
  EXPECT_EQ(result.output, prompt + "File not found\r\n" + prompt + prompt + "\r\n");
  EXPECT_FALSE(fs::exists(src_ / "README"));
}

TEST_F(InterpreterTest, HelpDocumentsEachGrammar) {
  ProgramRun run;
  run.working_directory = dir_.path();
  run.args = {"/?"};
  run.path = BuiltProgram(kPlain);
  std::string plain = RunProgram(run).output;
  run.path = BuiltProgram(kNdos);
  std::string ndos = RunProgram(run).output;
  EXPECT_NE(plain.find("\"...\""), std::string::npos);
  EXPECT_EQ(plain.find("Ctrl-X"), std::string::npos);
  for (const char* item : {"Ctrl-X", "%NAME%", "%%", "`...`", "never parsed again", "/K"}) {
    EXPECT_NE(ndos.find(item), std::string::npos) << item;
  }
  EXPECT_EQ(ListNames(dir_.path()), std::vector<std::string>{"SRC"});
}

}  // namespace
