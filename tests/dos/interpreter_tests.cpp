// The stand-in interpreters of the DOS build on their own, under DOSBox: the answers the
// programs' listings and deletes depend on, and what a run of them leaves of the machine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/support/dosbox.h"

namespace {

using namespace dos_testing;
using ::testing::HasSubstr;
using ::testing::Not;

struct InterpreterCase {
  std::string directory;  // on drive C:, made for the case (with a letter before: 7 at most)
  std::string command;    // after /C
  std::string answer;     // a line the output must hold
};

// Nothing matches: each answer comes from the interpreter's message table, and must be the
// message itself. (DOSBox keeps no read-only attribute for a root user's files, so a delete
// refused for that cannot be staged here.)
const std::vector<InterpreterCase>& Cases() {
  static const std::vector<InterpreterCase> kCases = {
      {"DIRNONE", "DIR *.XYZ", "File not found"},
      {"DIRNOSB", "DIR NOSUCH\\*.*", "Path not found"},
      {"DELNONE", "DEL *.XYZ", "File not found"},
      {"DELNOSB", "DEL NOSUCH\\A.TXT", "Path not found"},
  };
  return kCases;
}

TEST(DosInterpreter, NoMatchAndRefusal_TheMessageItself_NothingLeftBehind) {
  SKIP_WITHOUT_DOS_BUILD();
  DosBox dosbox;
  std::vector<std::string> dirs;
  for (const std::string interpreter : {"PELLCMD", "PELLNDOS"}) {
    for (const InterpreterCase& c : Cases()) {
      const std::string dir = interpreter.substr(4, 1) + c.directory;
      dirs.push_back(dir);
      fs::create_directory(dosbox.C() / dir);
      testing_support::WriteFile(dosbox.C() / dir / "KEEP.TXT", "");
      dosbox.Lines({"CD \\" + dir, "CLS", "D:\\VECDUMP BEFORE.BIN",
                    "D:\\" + interpreter + " /C " + c.command + " > OUT.TXT"});
      dosbox.SaveErrorLevel("LEVEL.TXT");
      dosbox.Lines({"D:\\SCRDUMP SCREEN.BIN", "D:\\VECDUMP AFTER.BIN"});
    }
  }
  dosbox.Line("CD \\");
  ASSERT_EQ(dosbox.Run(), "");
  size_t i = 0;
  for (const std::string interpreter : {"PELLCMD", "PELLNDOS"}) {
    for (const InterpreterCase& c : Cases()) {
      const fs::path dir = dosbox.C() / dirs[i++];
      SCOPED_TRACE(interpreter + " /C " + c.command);
      const std::string out = ReadIfExists(dir / "OUT.TXT");
      EXPECT_THAT(out, HasSubstr(c.answer + "\r\n"));
      EXPECT_THAT(out, Not(HasSubstr("memory")));
      // Nothing went to the screen past the redirection (the runtime's own messages do).
      const auto screen = ReadScreenDump(dir / "SCREEN.BIN");
      ASSERT_TRUE(screen);
      for (int row = 0; row < 25; ++row) EXPECT_EQ(screen->Row(row), "") << "row " << row;
      EXPECT_TRUE(fs::exists(dir / "KEEP.TXT"));
      const auto before = ReadVectorDump(dir / "BEFORE.BIN");
      const auto after = ReadVectorDump(dir / "AFTER.BIN");
      ASSERT_TRUE(before && after);
      EXPECT_EQ(VectorChanges(*before, *after), std::vector<std::string>{});
      EXPECT_EQ(ReadErrorLevel(dir / "LEVEL.TXT"), 0);
    }
  }
}

}  // namespace

namespace {

// Started on another drive than C:, the prompt and the listing header name that drive.
TEST(DosInterpreter, OnAnotherDrive_PromptAndHeaderNameIt) {
  SKIP_WITHOUT_DOS_BUILD();
  DosBox dosbox;
  testing_support::WriteFile(dosbox.C() / "IN.TXT", "DIR *.XYZ\r\nEXIT\r\n");
  dosbox.Lines({"D:", "D:\\PELLCMD < C:\\IN.TXT > C:\\PLAIN.TXT",
                "D:\\PELLNDOS < C:\\IN.TXT > C:\\NDOS.TXT", "C:"});
  ASSERT_EQ(dosbox.Run(), "");
  const std::string plain = ReadIfExists(dosbox.C() / "PLAIN.TXT");
  EXPECT_THAT(plain, HasSubstr("D:\\>"));
  EXPECT_THAT(plain, HasSubstr(" Volume in drive D has no label\r\n Directory of D:\\\r\n"));
  EXPECT_THAT(plain, Not(HasSubstr("C:")));
  const std::string ndos = ReadIfExists(dosbox.C() / "NDOS.TXT");
  EXPECT_THAT(ndos, HasSubstr("D:\\>"));
  EXPECT_THAT(ndos, HasSubstr(" Volume in drive D is unlabeled\r\n Directory of  D:\\"));
  EXPECT_THAT(ndos, Not(HasSubstr("C:")));
}

}  // namespace

namespace {

// One DEL, with the files it starts from: the output must be exactly `output`, the names of
// `gone` deleted and those of `kept` still there.
struct DelCase {
  std::string directory;  // on drive C:, made for the case (with a letter before: 7 at most)
  std::string command;    // after /C DEL
  std::string output;
  std::vector<std::string> gone;
  std::vector<std::string> kept;
};

// Each case starts from the files A.TXT, B.TXT and SUB\C.TXT and the directory SUB.
const std::vector<DelCase>& DelCases() {
  static const std::vector<DelCase> kCases = {
      {"ONE", "A.TXT", "", {"A.TXT"}, {"B.TXT"}},
      {"LOWER", "a.txt", "", {"A.TXT"}, {"B.TXT"}},
      {"TWO", "A.TXT B.TXT", "", {"A.TXT", "B.TXT"}, {}},
      {"MISSING", "NOSUCH.TXT", "File not found\r\n", {}, {"A.TXT", "B.TXT"}},
      {"THENNO", "A.TXT NOSUCH.TXT", "File not found\r\n", {"A.TXT"}, {"B.TXT"}},
      {"NOPATH", "NOSUCH\\A.TXT", "Path not found\r\n", {}, {"A.TXT"}},
      {"DIRECT", "SUB", "File not found\r\n", {}, {"SUB/C.TXT"}},
      {"INSUB", "SUB\\C.TXT", "", {"SUB/C.TXT"}, {"A.TXT"}},
      {"DRIVE", "C:A.TXT", "", {"A.TXT"}, {"B.TXT"}},
      {"DRVSUB", "C:SUB\\C.TXT", "", {"SUB/C.TXT"}, {"A.TXT"}},
      {"SLASH", "SUB/C.TXT", "", {"SUB/C.TXT"}, {"A.TXT"}},
      {"NOEXT", "A", "File not found\r\n", {}, {"A.TXT"}},
      {"DOT", "A.TXT.", "File not found\r\n", {}, {"A.TXT"}},
      {"DEVICE", "NUL", "Access denied\r\n", {}, {"A.TXT"}},
      {"WILD", "?.TXT", "", {"A.TXT", "B.TXT"}, {"SUB/C.TXT"}},
  };
  return kCases;
}

TEST(DosInterpreter, Del_TheFilesNamedGo_OutputExactly) {
  SKIP_WITHOUT_DOS_BUILD();
  DosBox dosbox;
  std::vector<std::string> dirs;
  for (const std::string interpreter : {"PELLCMD", "PELLNDOS"}) {
    for (const DelCase& c : DelCases()) {
      const std::string dir = interpreter.substr(4, 1) + c.directory;
      dirs.push_back(dir);
      fs::create_directories(dosbox.C() / dir / "SUB");
      for (const char* name : {"A.TXT", "B.TXT", "SUB/C.TXT"}) {
        testing_support::WriteFile(dosbox.C() / dir / name, "");
      }
      dosbox.Lines({"CD \\" + dir, "D:\\" + interpreter + " /C DEL " + c.command + " > OUT.LOG"});
    }
  }
  dosbox.Line("CD \\");
  ASSERT_EQ(dosbox.Run(), "");
  size_t i = 0;
  for (const std::string interpreter : {"PELLCMD", "PELLNDOS"}) {
    for (const DelCase& c : DelCases()) {
      const fs::path dir = dosbox.C() / dirs[i++];
      SCOPED_TRACE(interpreter + " /C DEL " + c.command);
      EXPECT_EQ(ReadIfExists(dir / "OUT.LOG"), c.output);
      for (const std::string& name : c.gone) EXPECT_FALSE(fs::exists(dir / name)) << name;
      for (const std::string& name : c.kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
  }
}

}  // namespace
