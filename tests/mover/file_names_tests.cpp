/*
 * Checks how a typed file name becomes either a full DOS path or an error number. Complete calls
 * CompleteFileName with C as the current drive and a function that reports each drive's directory,
 * so no real drive is consulted. The result is a variant, and every case checks which alternative
 * it holds before reading it, except the final one, where std::get itself would throw. The last
 * test measures the longest path allowed.
 */
#include <gtest/gtest.h>

#include "failure/error_numbers.h"
#include "mover/file_names.h"

namespace pell {
namespace {

// C: stands in \TMP\SRC; D: at its root; every other drive cannot report its directory.
std::optional<std::string> Directories(char drive) {
  // The directory has no backslash at either end; completion adds them, giving "C:\" + "TMP\SRC" +
  // "\" + name.
  if (drive == 'C') return "TMP\\SRC";
  if (drive == 'D') return "";
  return std::nullopt;
}

std::variant<std::string, ErrorNumber> Complete(std::string_view name) {
  return CompleteFileName(name, 'C', Directories);
}

struct NameCase {
  std::string name;
  std::string path;
};

TEST(FileNameRules, CompleteTheNameToAFullPath) {
  // In the name beginning with "!#$" the first eight characters end at ")", the ninth, "-", opens
  // the extension, and "-@^" fills it; the rest is dropped. Upper-casing leaves bytes from 80h up
  // alone. "COM1.TXT" and "NUL" have no colon and pass as ordinary names.
  const NameCase cases[] = {
      {"EMPTY.TXT", "C:\\TMP\\SRC\\EMPTY.TXT"},
      {"empty.txt", "C:\\TMP\\SRC\\EMPTY.TXT"},
      // A blank extension keeps its blanks; they are ordinary characters.
      {"EMPTY.   ", "C:\\TMP\\SRC\\EMPTY.   "},
      {"A B.C D", "C:\\TMP\\SRC\\A B.C D"},
      // Extension characters past the third are dropped without notice.
      {"README.TXT  ", "C:\\TMP\\SRC\\README.TXT"},
      {"README.TEXTFILE", "C:\\TMP\\SRC\\README.TEX"},
      // A ninth character without a full stop begins the extension.
      {"ABCDEFGHIJKL", "C:\\TMP\\SRC\\ABCDEFGH.IJK"},
      {"ABCDEFGHIJKLMN", "C:\\TMP\\SRC\\ABCDEFGH.IJK"},
      {"\x80\xe9.\xff", "C:\\TMP\\SRC\\\x80\xe9.\xff"},
      {"COM1.TXT", "C:\\TMP\\SRC\\COM1.TXT"},
      {"NUL", "C:\\TMP\\SRC\\NUL"},
      {"!#$%&'()-@^_`{}~", "C:\\TMP\\SRC\\!#$%&'().-@^"},
      {"_`{}~.@^-", "C:\\TMP\\SRC\\_`{}~.@^-"},
  };
  for (const NameCase& c : cases) {
    auto result = Complete(c.name);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << "name: " << c.name;
    EXPECT_EQ(std::get<std::string>(result), c.path) << "name: " << c.name;
  }
}

struct RefusalCase {
  std::string name;
  ErrorNumber error;
};

// A known device name with its colon is recognised first, in any case and whatever follows, so
// "scrn:x" gives DeviceUnavailable while "AB:C" is just a bad name. Nine characters before a full
// stop are refused, although nine or more without one are split into name and extension.
TEST(FileNameRules, RefuseWhatDosCannotTake) {
  using enum ErrorNumber;
  const RefusalCase cases[] = {
      {"", BadFileNameOrNumber},
      {"KYBD:", DeviceUnavailable},
      {"scrn:x", DeviceUnavailable},
      {"CONS:", DeviceUnavailable},
      {"com1:", DeviceUnavailable},
      {"COM2:", DeviceUnavailable},
      {"LPT1:", DeviceUnavailable},
      {"LPT2:", DeviceUnavailable},
      {"Lpt3:", DeviceUnavailable},
      {"PIPE:", DeviceUnavailable},
      // One name of the current directory, never a path: no separator, no drive, not only
      // full stops.
      {"E:X", BadFileName},
      {"D:X", BadFileName},
      {"c:x", BadFileName},
      {"..\\..\\..\\X", BadFileName},
      {"..\\MARK", BadFileName},
      {"/ETC/X", BadFileName},
      {"\\ROOT.TXT", BadFileName},
      {"SUB/X", BadFileName},
      {"A\\..\\B", BadFileName},
      {".\\X", BadFileName},
      {"\\", BadFileName},
      {"/", BadFileName},
      {".", BadFileName},
      {"..", BadFileName},
      {"D:..", BadFileName},
      {".X", BadFileName},
      {"...", BadFileName},
      {"..X", BadFileName},
      {".   ", BadFileName},
      {"A.B.C", BadFileName},
      {"ABCDEFGHI.TXT", BadFileName},
      {"A*.TXT", BadFileName},
      {"A?.TXT", BadFileName},
      {"A\tB", BadFileName},
      {"A\nB", BadFileName},
      {std::string("A\x1F"), BadFileName},
      {"A\"B", BadFileName},
      {"A+B", BadFileName},
      {"A,B", BadFileName},
      {"AB:C", BadFileName},
      {"A;B", BadFileName},
      {"A<B", BadFileName},
      {"A=B", BadFileName},
      {"A>B", BadFileName},
      {"A[B", BadFileName},
      {"A]B", BadFileName},
      {"A|B", BadFileName},
  };
  for (const RefusalCase& c : cases) {
    auto result = Complete(c.name);
    ASSERT_TRUE(std::holds_alternative<ErrorNumber>(result)) << "name: " << c.name;
    EXPECT_EQ(std::get<ErrorNumber>(result), c.error) << "name: " << c.name;
  }
}

TEST(FileNameRules, FullPathHoldsAtMost129Characters) {
  // C:\ + 9 parts of "ABCDEFGH.IJK\" (13 each) = 120, then the name.
  std::string deep;
  for (int i = 0; i < 9; ++i) deep += "ABCDEFGH.IJK\\";
  // Completion puts its own backslash before the name, so the last one goes: 9 * 13 - 1 = 116
  // characters.
  deep.pop_back();
  auto deep_directory = [&deep](char) -> std::optional<std::string> { return deep; };
  auto fits = CompleteFileName("ABCDEFG.", 'C', deep_directory);  // C:\ + 116 + \ + 8 = 128
  ASSERT_TRUE(std::holds_alternative<std::string>(fits));
  EXPECT_EQ(std::get<std::string>(fits).size(), 128u);
  // 3 + 116 + 1 + 9 = 129 is the longest path that passes; the extension character in the next
  // call makes 130 and is refused.
  fits = CompleteFileName("ABCDEFGH.", 'C', deep_directory);
  ASSERT_TRUE(std::holds_alternative<std::string>(fits));
  EXPECT_EQ(std::get<std::string>(fits).size(), 129u);
  EXPECT_EQ(std::get<ErrorNumber>(CompleteFileName("ABCDEFGH.I", 'C', deep_directory)),
            ErrorNumber::BadFileName);
}

}  // namespace
}  // namespace pell
