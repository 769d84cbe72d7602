/*
 * Checks how a raw command tail becomes a target directory. Reading stops at a carriage return, a
 * NUL or the end of the string; leading blanks go, but a tab and trailing blanks stay. Only a to z
 * are upper-cased, and a backslash is added unless one already ends the text.
 */
#include "mover/target_directory.h"

#include <gtest/gtest.h>

namespace pell {
namespace {

struct TailCase {
  std::string tail;
  std::string target;
};

TEST(TargetDirectory, ReadsTheWholeTailAsOneDirectory) {
  const TailCase cases[] = {
      {"\r", "\\"},
      {"   \r", "\\"},
      {" c:\\junk\r", "C:\\JUNK\\"},
      {" C:\\JUNK\\\r", "C:\\JUNK\\"},
      {" \\\r", "\\"},
      {" C:\r", "C:\\"},
      {" A:TMP  \r", "A:TMP  \\"},
      {" c:\\x y\r", "C:\\X Y\\"},
      {" c:\\\x82t\xe9\xff\r", "C:\\\x82T\xe9\xff\\"},
      {" \tc:\\tab\r", "\tC:\\TAB\\"},
      {" c:\\junk\rignored", "C:\\JUNK\\"},
      {" c:\\ju", std::string("C:\\JU\\")},
      {std::string(" c:\\n\0ul\r", 9), "C:\\N\\"},
      {" [a-z]{@`~}\r", "[A-Z]{@`~}\\"},
  };
  for (const TailCase& c : cases) {
    EXPECT_EQ(TargetDirectoryFromTail(c.tail), c.target) << "tail: " << c.tail;
  }
}

}  // namespace
}  // namespace pell
