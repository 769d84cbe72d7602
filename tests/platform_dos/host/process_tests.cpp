// The program's start: its command tail, its environment block, the scripted DOS it may be
// given, the filename parser, and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos/environment.h"
#include "platform/dos/exec.h"
#include "platform/dos/host/process_host.h"
#include "platform/dos/machine.h"
#include "platform/dos/process.h"
#include "platform/dos/scripted/script.h"
#include "support/dos_path.h"

namespace {

using dos::host::BuildCommandTail;
using dos::host::BuildEnvironmentBlock;
using namespace std::string_literals;

// The program's own name goes first, as `main` receives it, and must not show up in the tail. The
// pointers refer to `arguments`, which lives until the call has returned.
std::string Tail(std::vector<std::string> arguments) {
  std::vector<const char*> argv{"PELLAXO"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return BuildCommandTail(static_cast<int>(argv.size()), argv.data());
}

// The tail holds at most 127 bytes before its closing carriage return, the leading blank included.
// Arguments of 60 and 70 bytes give 1 + 60 + 1 + 65 = 127, so the last five bytes are cut. An
// argument of exactly 127 bytes goes without the blank, while one of 200 keeps the blank and only
// 126 of its own bytes.
TEST(CommandTail, IsABlankAndTheArgumentsJoinedBySingleBlanks) {
  struct Case {
    std::vector<std::string> arguments;
    std::string tail;
  };
  const std::string long_argument(200, 'x');
  const std::string full(127, 'f');
  const std::vector<Case> cases = {
      {{}, "\r"},
      {{"c:\\junk"}, " c:\\junk\r"},
      {{"a", "b  c", "d"}, " a b  c d\r"},      // blanks inside one argument stay as they are
      {{""}, "\r"},                              // an empty argument adds nothing
      {{"\x80\xE9\xFF"}, " \x80\xE9\xFF\r"},     // code page bytes are kept
      {{long_argument}, " " + std::string(126, 'x') + "\r"},
      {{std::string(126, 'y')}, " " + std::string(126, 'y') + "\r"},
      {{std::string(60, 'p'), std::string(70, 'q')},
       " " + std::string(60, 'p') + " " + std::string(65, 'q') + "\r"},
      // A full tail handed on by EXEC arrives as one argument of 127 bytes: all of it is kept.
      {{full}, full + "\r"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tail(c.arguments), c.tail) << c.arguments.size() << " arguments";
  }
}

// The name must be COMSPEC in capitals and end at the equals sign: "comspec=" and "COMSPECS=" do
// not count, while an empty value does. A value already present is kept with its blanks.
TEST(EnvironmentBlock, KeepsTheHostOrderAndAddsComspecOnlyWhenMissing) {
  struct Case {
    std::vector<const char*> entries;
    std::string block;
  };
  // The `s` suffix keeps the zero bytes, at which a plain literal would end. This zero closes the
  // entry; the further one added in the cases closes the block.
  const std::string appended = "COMSPEC=C:\\opt\\Pell Tools\\command.com\0"s;
  const std::vector<Case> cases = {
      {{}, appended + "\0"s},
      {{"PATH=/bin", "HOME=/root"}, "PATH=/bin\0HOME=/root\0"s + appended + "\0"s},
      {{"comspec=C:\\OTHER.COM"}, "comspec=C:\\OTHER.COM\0"s + appended + "\0"s},
      {{"COMSPECS=X", "MY_COMSPEC=Y"}, "COMSPECS=X\0MY_COMSPEC=Y\0"s + appended + "\0"s},
      {{"A=1", "COMSPEC= c:\\ndos.com ", "B=2"}, "A=1\0COMSPEC= c:\\ndos.com \0B=2\0\0"s},
      {{"COMSPEC="}, "COMSPEC=\0\0"s},
      {{"A=1", "", "B=2"}, "A=1\0B=2\0"s + appended + "\0"s},  // an empty entry would end the block
  };
  // Each case is copied because the list needs a null pointer at its end, which is how the builder
  // finds where to stop.
  for (Case c : cases) {
    c.entries.push_back(nullptr);
    EXPECT_EQ(BuildEnvironmentBlock(c.entries.data(), "/opt/Pell Tools/", "command.com"), c.block);
  }
}

// With no directory there is no path to name the interpreter by, so the block ends after the
// host's entries.
TEST(EnvironmentBlock, WithoutAnExecutableDirectoryAppendsNothing) {
  const char* entries[] = {"A=1", nullptr};
  EXPECT_EQ(BuildEnvironmentBlock(entries, "", "command.com"), "A=1\0\0"s);
}

// The first empty entry ends the block, so "C=never" behind it is not read. A lone zero byte is a
// block without entries.
TEST(EnvironmentBlock, SplitsIntoItsEntriesUpToTheEmptyOne) {
  EXPECT_EQ(dos::host::EnvironmentEntries("A=1\0B=two words\0\0C=never\0\0"s),
            (std::vector<std::string>{"A=1", "B=two words"}));
  EXPECT_TRUE(dos::host::EnvironmentEntries("\0"s).empty());
}

// StartProcess reads the real environment: these tests set it and put it back.
class StartProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::script::Reset();
    Save("COMSPEC");
    Save("PELL_SCRIPTED_DOS");
  }
  void TearDown() override {
    // A variable that was not set before is removed, not set to an empty text, because an empty
    // COMSPEC still counts as given.
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    dos::script::Reset();
  }
  // The program name added here has no directory in it, so the interpreter's place has to come
  // from the running executable and not from this argument.
  void Start(std::vector<const char*> argv) {
    argv.insert(argv.begin(), "pellaxo");
    dos::StartProcess(static_cast<int>(argv.size()), const_cast<char**>(argv.data()),
                      "command.com");
  }

 private:
  // The value is copied at once, since a later `setenv` may invalidate the pointer that `getenv`
  // returned.
  void Save(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(StartProcessTest, NamesTheInterpreterBesideTheRealExecutable) {
  unsetenv("COMSPEC");
  Start({"c:\\src", "more"});
  EXPECT_EQ(dos::CommandTail(), " c:\\src more\r");
  // The test program runs from this build directory. Its links are resolved first, so that the
  // comparison is with the real location.
  std::string directory =
      std::filesystem::canonical(std::filesystem::path(PELL_BUILD_DIR) / "tests").string();
  std::string expected = "COMSPEC=" + testing_support::DosPathOf(directory) + "\\command.com";
  std::vector<std::string> entries = dos::host::EnvironmentEntries(dos::EnvironmentBlock());
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back(), expected);
}

TEST_F(StartProcessTest, TakesAnExplicitComspecAsWritten) {
  setenv("COMSPEC", "c:\\tools\\ndos.com", 1);
  Start({});
  EXPECT_EQ(dos::CommandTail(), "\r");
  std::vector<std::string> entries = dos::host::EnvironmentEntries(dos::EnvironmentBlock());
  // All matching entries are gathered, not just the first, so a second COMSPEC appended after the
  // explicit one would be noticed.
  std::vector<std::string> comspecs;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(comspecs),
               [](const std::string& entry) { return entry.starts_with("COMSPEC="); });
  EXPECT_EQ(comspecs, std::vector<std::string>{"COMSPEC=c:\\tools\\ndos.com"});
}

TEST_F(StartProcessTest, LoadsTheScriptedDosFromTheEnvironment) {
  setenv("PELL_SCRIPTED_DOS", "version=3.30;resize=7", 1);
  Start({});
  EXPECT_EQ(dos::GetVersion().major, 3);
  EXPECT_EQ(dos::GetVersion().minor, 30);
  ASSERT_TRUE(dos::script::Intercept(dos::script::Service::Resize).has_value());
}

// One bad setting discards the whole script: the version before it is well formed, yet the version
// stays at 5.
TEST_F(StartProcessTest, IgnoresAScriptThatDoesNotParse) {
  setenv("PELL_SCRIPTED_DOS", "version=3.30;resize=sometimes", 1);
  Start({});
  EXPECT_EQ(dos::GetVersion().major, 5);
  EXPECT_FALSE(dos::script::Intercept(dos::script::Service::Resize).has_value());
}

// The result counts the characters consumed, not those stored. "longfilename.text" keeps eight and
// three but uses all 17. In "  ,;=\tb:x.c rest" six leading separators, the two of "b:" and the
// three of "x.c" make 11. Drive 0 means that none was written, and 2 is B.
TEST(ParseFilename, FillsTheFcbLikeDos) {
  struct Case {
    std::string_view text;
    uint8_t drive;
    std::string_view name;
    size_t used;
  };
  const std::vector<Case> cases = {
      {"", 0, "           ", 0},
      {"readme.txt", 0, "README  TXT", 10},
      {"  ,;=\tb:x.c rest", 2, "X       C  ", 11},
      {"longfilename.text", 0, "LONGFILETEX", 17},
      {"*.c", 0, "????????C  ", 3},
      {"ab*.*", 0, "AB?????????", 5},
      {"DIR C:\\SRC\\", 0, "DIR        ", 3},
      {"/C DEL X", 0, "           ", 0},  // a switch is no file name
      {"   ", 0, "           ", 3},
  };
  for (const Case& c : cases) {
    dos::Fcb fcb;
    // The block starts with values that no case expects, so a field the parser leaves unwritten is
    // caught.
    fcb.drive = 9;
    fcb.name.fill('#');
    EXPECT_EQ(dos::ParseFilename(c.text, fcb), c.used) << c.text;
    EXPECT_EQ(fcb.drive, c.drive) << c.text;
    EXPECT_EQ(std::string_view(fcb.name.data(), fcb.name.size()), c.name) << c.text;
  }
}

struct Ended {
  uint8_t code;
};
// Throwing from the hook leaves `Terminate` before the process can end and carries the return code
// back to the test.
void ThrowEnded(uint8_t code) { throw Ended{code}; }

TEST(Terminate, GoesThroughTheTestHookWhenOneIsSet) {
  dos::script::Reset();
  dos::script::SetTerminateHook(ThrowEnded);
  try {
    dos::Terminate(42);
  } catch (const Ended& ended) {
    EXPECT_EQ(ended.code, 42);
  }
  try {
    dos::TerminateOld();
  } catch (const Ended& ended) {
    EXPECT_EQ(ended.code, 0);
  }
  // The hook has to be gone before the next test, which needs the process to end for real.
  dos::script::Reset();
}

// Each call runs in a child process, so its real exit is seen from outside and the test program
// goes on.
TEST(TerminateDeathTest, EndsTheProcessWithTheReturnCode) {
  EXPECT_EXIT(dos::Terminate(200), ::testing::ExitedWithCode(200), "");
  EXPECT_EXIT(dos::TerminateOld(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
