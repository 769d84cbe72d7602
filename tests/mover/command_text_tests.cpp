#include "mover/command_text.h"

#include <gtest/gtest.h>

namespace pell {
namespace {

constexpr auto kPlain = ListingDialect::Plain;
constexpr auto kNdos = ListingDialect::Ndos;

TEST(ListingCommand, OrdinaryDirectoryIsWrittenUnchanged) {
  EXPECT_EQ(ComposeListingCommand(kPlain, "C:\\JUNK\\"),
            "DIR C:\\JUNK\\*.* /A:-D-H-S > DIR1.LST");
  EXPECT_EQ(ComposeListingCommand(kNdos, "C:\\JUNK\\"),
            "DIR C:\\JUNK\\*.* /A:-D-H-S /K /M > DIR1.LST");
  // The lengths the interpreter call's limit is judged by: 28 and 34 plus the directory.
  EXPECT_EQ(ComposeListingCommand(kPlain, "\\")->size(), 28u + 1);
  EXPECT_EQ(ComposeListingCommand(kNdos, "\\")->size(), 34u + 1);
}

TEST(ListingCommand, DirectoryWithSpecialCharactersReachesTheInterpreterAsOneWord) {
  EXPECT_EQ(ComposeListingCommand(kPlain, "C:\\X Y\\"),
            "DIR C:\\X\" \"Y\\*.* /A:-D-H-S > DIR1.LST");
  EXPECT_EQ(ComposeListingCommand(kNdos, "C:\\X Y\\"),
            "DIR C:\\X\x18 Y\\*.* /A:-D-H-S /K /M > DIR1.LST");
  EXPECT_EQ(ComposeListingCommand(kPlain, "/TMP/SRC\\"),
            "DIR \"/\"TMP/SRC\\*.* /A:-D-H-S > DIR1.LST");
  EXPECT_EQ(ComposeListingCommand(kNdos, "/TMP/SRC\\"),
            "DIR \x18/TMP/SRC\\*.* /A:-D-H-S /K /M > DIR1.LST");
}

TEST(ListingCommand, PlainCannotWriteAQuote) {
  EXPECT_EQ(ComposeListingCommand(kPlain, "C:\\A\"B\\"), std::nullopt);
  EXPECT_EQ(ComposeListingCommand(kNdos, "C:\\A\"B\\"),
            "DIR C:\\A\x18\"B\\*.* /A:-D-H-S /K /M > DIR1.LST");
}

struct DeleteCase {
  ListingDialect dialect;
  std::string target;
  std::string name;
  std::optional<std::string> command;
};

TEST(DeleteCommand, EscapesWhatTheInterpreterWouldActOn) {
  const DeleteCase cases[] = {
      {kPlain, "C:\\JUNK\\", "EMPTY.TXT", "DEL C:\\JUNK\\EMPTY.TXT"},
      {kNdos, "C:\\JUNK\\", "EMPTY.TXT   ", "DEL C:\\JUNK\\EMPTY.TXT   "},
      // Trailing blanks stay at the end unescaped; a blank extension is all trailing blanks.
      {kPlain, "C:\\JUNK\\", "EMPTY.   ", "DEL C:\\JUNK\\EMPTY.   "},
      {kPlain, "C:\\JUNK\\", "EMPTY.C  ", "DEL C:\\JUNK\\EMPTY.C  "},
      {kNdos, "C:\\JUNK\\", "README.TXT  ", "DEL C:\\JUNK\\README.TXT  "},
      // What the plain interpreter does not act on is written unchanged.
      {kPlain, "C:\\J\\", "A^B%C`D.&X", "DEL C:\\J\\A^B%C`D.&X"},
      {kNdos, "C:\\J\\", "A^B.TXT", "DEL C:\\J\\A\x18^B.TXT"},
      {kNdos, "C:\\J\\", "%PATH%.X", "DEL C:\\J\\\x18%PATH\x18%.X"},
      {kNdos, "C:\\J\\", "`A`.X", "DEL C:\\J\\\x18`A\x18`.X"},
      {kNdos, "C:\\J\\",
       "A\x18"
       "B.X",
       "DEL C:\\J\\A\x18\x18"
       "B.X"},
      {kNdos, "C:\\J\\", "A B;C=D,E", "DEL C:\\J\\A\x18 B\x18;C\x18=D\x18,E"},
      {kPlain, "C:\\J\\", "A B;C=D,E", "DEL C:\\J\\A\" \"B\";\"C\"=\"D\",\"E"},
      {kPlain, "C:\\J\\", "A<B>C|D\tE", "DEL C:\\J\\A\"<\"B\">\"C\"|\"D\"\t\"E"},
      {kNdos, "C:\\J\\", "A<B>C|D\tE", "DEL C:\\J\\A\x18<B\x18>C\x18|D\x18\tE"},
      // A `/` is a switch only at the start of a word: only the target's first one is escaped.
      {kPlain, "/TMP/J\\", "A/B", "DEL \"/\"TMP/J\\A/B"},
      {kNdos, "/TMP/J\\", "A/B", "DEL \x18/TMP/J\\A/B"},
      // Without a target the name starts the word.
      {kPlain, "", "/A B", "DEL \"/\"A\" \"B"},
      {kNdos, "", "/A B", "DEL \x18/A\x18 B"},
      {kPlain, "C:\\J\\", "A\"B", std::nullopt},
      {kNdos, "C:\\J\\", "A\"B", "DEL C:\\J\\A\x18\"B"},
  };
  // Composed over a scratch string that holds a longer command, the same text comes out.
  std::string scratch = "DIR C:\\A\\LONGER\\COMMAND\\THAN\\ANY\\HERE\\*.* /A:-D-H-S > DIR1.LST";
  for (const DeleteCase& c : cases) {
    EXPECT_EQ(ComposeDeleteCommand(c.dialect, c.target, c.name), c.command)
        << "name: " << c.name;
    const bool composed = ComposeDeleteCommandInto(scratch, c.dialect, c.target, c.name);
    EXPECT_EQ(composed, c.command.has_value()) << "name: " << c.name;
    if (composed && c.command) {
      EXPECT_EQ(scratch, *c.command) << "name: " << c.name;
    }
  }
}

}  // namespace
}  // namespace pell
