// "." and ".." are the directory and its parent, never names of host entries: a text that pads
// to them (".. ", "   ..") must not be looked up as an entry called "..", which the host has in
// every directory. Found by the resolver fuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/dos/host/host.h"
#include "support/host_directory.h"

namespace {

namespace fs = std::filesystem;
using dos::host::Resolve;

class PaddedDots : public testing_support::InHostDirectory {
 protected:
  void SetUp() override {
    InHostDirectory::SetUp();
    fs::create_directories(Host("SUB/E"));
    Touch("SUB/E/X.Y", "data");
  }
  // The host path a DOS path names, or nothing.
  std::optional<std::string> Named(const std::string& dos_path) {
    dos::DosResult<dos::host::ResolvedPath> resolved = Resolve(dos_path);
    if (!resolved || !resolved->exists) return std::nullopt;
    return resolved->host_path;
  }
};

// Up two levels from SUB\E is the current directory, which holds no X.Y: the path must not
// name SUB\E\X.Y, as it would if ".. " were the entry ".." and only the second ".." a step up.
TEST_F(PaddedDots, PaddedDotDotThenDotDotNeverNamesTheFileBelow) {
  for (std::string dots : {".. ", "..  ", "   ..", " .. "}) {
    std::string path = "SUB\\E\\" + dots + "\\..\\X.Y";
    for (int ask = 0; ask < 12; ++ask) {
      std::optional<std::string> named = Named(path);
      EXPECT_NE(named, std::optional<std::string>(Host("SUB/E/X.Y").string()))
          << "'" << path << "', ask " << ask;
    }
  }
}

// However often a directory is asked about (its name index is made after a few asks), a text
// keeps its one answer: no index may answer differently from a fresh look.
TEST_F(PaddedDots, AnswerDoesNotChangeOnceTheDirectoryIsIndexed) {
  for (std::string text : {".. ", "   ..", ". ", " ."}) {
    std::string path = "SUB\\" + text;
    std::optional<std::string> first = Named(path);
    for (int ask = 1; ask < 12; ++ask) {
      EXPECT_EQ(Named(path), first) << "'" << path << "', ask " << ask;
    }
  }
}

}  // namespace
