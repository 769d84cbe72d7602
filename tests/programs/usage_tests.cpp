#include <gtest/gtest.h>

#include <string>

#include "programs/usage.h"

namespace pell {
namespace {

// The tails as DOS hands them over: a blank, the arguments, a carriage return.
TEST(Usage, AskedOnlyByTheWholeTail) {
  const struct {
    std::string_view tail;
    TailRequest request;
  } cases[] = {
      {" /?\r", TailRequest::Usage},
      {"   /?  \r", TailRequest::Usage},  // blanks at either end belong to no name
      {" --help\r", TailRequest::Usage},
      {" --version\r", TailRequest::Version},
      {" --help \r", TailRequest::Usage},
      {"\r", TailRequest::Run},  // an empty command line is the root of C:
      {" ./--help\r", TailRequest::Run},
      {" --HELP\r", TailRequest::Run},  // GNU options are spelled in lower case
      {" --help me\r", TailRequest::Run},
      {" /? /?\r", TailRequest::Run},
      {" -h\r", TailRequest::Run},
      {" /?x\r", TailRequest::Run},
      {" \t/?\r", TailRequest::Run},  // a tab is part of the directory, as the target reads it
      {" C:\\TMP\\SRC\r", TailRequest::Run},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestOfTail(c.tail), c.request) << c.tail;
}

// The options at the front of the tail, as DOS hands it over; `tail_taken` is where the source
// directory's text begins.
TEST(Usage, OptionsAreWholeWordsInFrontOfTheSource) {
  const struct {
    std::string_view tail;
    bool dry_run;
    bool verbose;
    size_t tail_taken;
  } cases[] = {
      {" /tmp/src\r", false, false, 0},
      {" --dry-run /tmp/src\r", true, false, 10},
      {" --verbose /tmp/src\r", false, true, 10},
      {" --verbose --dry-run /tmp/src\r", true, true, 20},
      {"  --dry-run   --dry-run  x\r", true, false, 23},
      {" --dry-run\r", true, false, 10},  // no source: the root of C:, as an empty tail
      {" ./--dry-run\r", false, false, 0},
      {" --dry-run/x\r", false, false, 0},
      {" --DRY-RUN x\r", false, false, 0},  // options are spelled in lower case
      {" -n x\r", false, false, 0},         // no short options: -N is a directory name
      {" -v x\r", false, false, 0},
      {" --dryrun x\r", false, false, 0},
      {" x --verbose\r", false, false, 0},    // after the source nothing is an option
      {" --verbose\t/x\r", false, false, 0},  // a tab is part of the directory
  };
  for (const auto& c : cases) {
    RunOptions options = OptionsOfTail(c.tail);
    EXPECT_EQ(options.dry_run, c.dry_run) << c.tail;
    EXPECT_EQ(options.verbose, c.verbose) << c.tail;
    EXPECT_EQ(options.tail_taken, c.tail_taken) << c.tail;
  }
}

TEST(Usage, TextNamesTheProgramItsArgumentAndWhereToReadMore) {
  std::string text = UsageText({"pelluxo", "NDOS"});
  EXPECT_TRUE(text.starts_with(VersionText({"pelluxo", "NDOS"}))) << text;
  for (const char* item :
       {"Usage: pelluxo [--dry-run] [--verbose] SOURCE-DIRECTORY", "It has NDOS list", "DIR1.LST",
        "an empty one is \\, the root of C:", "man pelluxo", "/README.md", "./--help", "--dry-run ",
        "--verbose ", "./--dry-run"}) {
    EXPECT_NE(text.find(item), std::string::npos) << item;
  }
  // Written as DOS writes text, line by line within 80 columns.
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
    EXPECT_EQ(text.substr(start, end - start).find('\n'), std::string::npos);
  }
  EXPECT_EQ(start, text.size()) << "the last line ends in CR LF";
}

TEST(Usage, VersionIsTheProjectVersion) {
  EXPECT_EQ(VersionText({"pellaxo", "COMMAND.COM"}), "pellaxo " PELL_VERSION "\r\n");
}

}  // namespace
}  // namespace pell
