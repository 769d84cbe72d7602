// The resolver's index of a directory's names: once it knows a directory, every change that
// other processes and this one make there must show in the next answer, and the answer must be
// the one a fresh scan gives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/dos/files.h"
#include "platform/dos/host/host.h"
#include "platform/dos/host/name_index.h"
#include "platform/dos/host/name_index_knobs.h"
#include "support/host_directory.h"

namespace {

namespace fs = std::filesystem;

class NameIndex : public testing_support::InHostDirectory {
 protected:
  void SetUp() override {
    InHostDirectory::SetUp();
    dos::host::SetNameIndexesEnabled(true);
    dos::host::SetQuestionsBeforeIndex(1);  // index from the first question on
  }
  void TearDown() override {
    dos::host::SetNameIndexesEnabled(true);
    dos::host::SetQuestionsBeforeIndex(dos::host::kQuestionsBeforeIndex);
    InHostDirectory::TearDown();
  }

  // The host name the DOS path means, relative to the test directory; empty when none.
  std::string Meant(std::string_view dos_path) {
    dos::DosResult<dos::host::ResolvedPath> resolved = dos::host::Resolve(dos_path);
    EXPECT_TRUE(resolved) << dos_path;
    if (!resolved || !resolved->exists) return "";
    return fs::path(resolved->host_path).lexically_relative(Host()).string();
  }
  // Another process changes the directory: this one hears of it only through the kernel.
  void InAnotherProcess(const std::string& command) {
    if (command.empty()) return;
    std::string line = "cd '" + Host().string() + "' && " + command;
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
  }
};

TEST_F(NameIndex, SeesWhatAnotherProcessChangesAfterTheFirstSearch) {
  struct Step {
    std::string command;
    std::string_view dos_path;
    std::string meant;
  };
  for (const Step& step : std::initializer_list<Step>{
           {"", "MIXED.TXT", ""},  // the first search reads the directory
           {"touch Mixed.txt", "MIXED.TXT", "Mixed.txt"},
           {"touch MiXed.txt", "mixed.txt", ""},  // twins: neither
           {"rm MiXed.txt", "MIXED.TXT", "Mixed.txt"},
           {"mv Mixed.txt Other.Txt", "MIXED.TXT", ""},
           {"", "OTHER.TXT", "Other.Txt"},
           {"mkdir Sub && touch Sub/Inner.Dat", "SUB\\INNER.DAT", "Sub/Inner.Dat"},
           {"ln -s nowhere Dead", "DEAD", ""},  // a dangling link is not there
           {"touch nowhere", "DEAD", "Dead"},
           {"rm Dead && ln Other.Txt Dead.Lnk", "DEAD.LNK", "Dead.Lnk"},
           {"mv Other.Txt OTHER.TXT", "Other.txt", "OTHER.TXT"},
           {"touch other.txt", "OTHER.TXT", ""},
       }) {
    InAnotherProcess(step.command);
    EXPECT_EQ(Meant(step.dos_path), step.meant) << "after `" << step.command << "`";
  }
}

TEST_F(NameIndex, FollowsTheDirectoryNotItsPath) {
  fs::create_directory(Host("dest"));
  EXPECT_EQ(Meant("DEST\\NEW.DAT"), "");
  InAnotherProcess("mv dest old && mkdir dest && touch dest/New.Dat old/Gone.Dat");
  EXPECT_EQ(Meant("DEST\\NEW.DAT"), "dest/New.Dat");
  EXPECT_EQ(Meant("OLD\\GONE.DAT"), "old/Gone.Dat");
  InAnotherProcess("rm -r dest && mkdir dest && touch dest/Again.Dat");
  EXPECT_EQ(Meant("DEST\\NEW.DAT"), "");
  EXPECT_EQ(Meant("DEST\\AGAIN.DAT"), "dest/Again.Dat");
}

TEST_F(NameIndex, KnowsWhatThisProcessCreatesAndDeletes) {
  EXPECT_EQ(Meant("MINE.TXT"), "");
  dos::DosResult<dos::Handle> created = dos::Create("Mine.Txt", 0);  // kept as typed
  ASSERT_TRUE(created);
  ASSERT_TRUE(dos::Close(created.value()));
  EXPECT_EQ(Meant("MINE.TXT"), "Mine.Txt");
  ASSERT_TRUE(dos::Delete("MINE.TXT"));
  EXPECT_EQ(Meant("MINE.TXT"), "");
  EXPECT_EQ(dos::Open("mine.txt", dos::OpenAccess::Read).error(), dos::DosError::FileNotFound);
}

// More notices than the kernel keeps: they are lost, and the index must be read again.
TEST_F(NameIndex, StartsAgainWhenNoticesAreLost) {
  std::ifstream limit_file("/proc/sys/fs/inotify/max_queued_events");
  long limit = 0;
  if (!(limit_file >> limit) || limit > 100000) GTEST_SKIP() << "no small notice queue here";
  EXPECT_EQ(Meant("LAST.TXT"), "");
  InAnotherProcess("seq -f 'n%g' 1 " + std::to_string(limit + 10) + " | xargs touch && touch Last.Txt");
  EXPECT_EQ(Meant("LAST.TXT"), "Last.Txt");
}

// More directories than the indexes hold: the first one asked makes room and is read again.
TEST_F(NameIndex, ReadsAgainADirectoryItHadToLetGo) {
  constexpr int kDirectories = 40;
  for (int i = 0; i < kDirectories; ++i) {
    fs::create_directory(Host("d" + std::to_string(i)));
    EXPECT_EQ(Meant("D" + std::to_string(i) + "\\LATE.TXT"), "");
  }
  InAnotherProcess("for d in d*; do touch $d/Late.Txt; done");
  for (int i = 0; i < kDirectories; ++i) {
    std::string directory = "d" + std::to_string(i);
    EXPECT_EQ(Meant("D" + std::to_string(i) + "\\LATE.TXT"), directory + "/Late.Txt");
  }
}

// Index and scan give one answer for every spelling, the index built before or after the names.
class IndexAndScan : public NameIndex, public testing::WithParamInterface<bool> {};

TEST_P(IndexAndScan, AgreeOnWhatANameMeans) {
  dos::host::SetNameIndexesEnabled(GetParam());
  EXPECT_EQ(Meant("ODD"), "");  // with the index on, it knows the directory from here
  struct Case {
    std::string command;
    std::string_view dos_path;
    std::string meant;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"touch OdD", "ODD", "OdD"},  // neither direct spelling: the index's
           {"touch oDD", "OdD", ""},     // two unusual spellings: neither
           {"rm oDD OdD && touch odd", "ODD", "odd"},
           {"touch ODD", "Odd", ""},  // the two direct spellings: neither
           {"rm odd ODD && touch 'FOO .TXT' FoO.txt", "FOO.TXT", "FoO.txt"},  // no padded name
           {"rm FoO.txt", "foo.txt", ""},  // "FOO .TXT" is reached by no text
           {"touch Fo.Dat && ln -s nowhere FO.DAT", "FO.DAT", ""},  // a dead link is a twin too
           {"rm FO.DAT", "FO.DAT", "Fo.Dat"},
       }) {
    InAnotherProcess(c.command);
    EXPECT_EQ(Meant(c.dos_path), c.meant) << "after `" << c.command << "`";
  }
}

INSTANTIATE_TEST_SUITE_P(IndexOnOrOff, IndexAndScan, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Indexed" : "Scanned";
                         });

}  // namespace

namespace {

// A walk to a directory is remembered between lookups, but only while a fresh walk would give
// the same answer: a twin spelling made on the way, or a mount over a directory on the way,
// ends it.
class RememberedWalk : public NameIndex {
 protected:
  void SetUp() override {
    NameIndex::SetUp();
    fs::create_directories(Host("sub/inner"));
    Touch("sub/inner/file");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Meant("SUB\\INNER\\FILE"), "sub/inner/file");
  }
};

TEST_F(RememberedWalk, EndsWithATwinMadeOnTheWay) {
  InAnotherProcess("mkdir SUB");
  EXPECT_EQ(dos::host::Resolve("SUB\\INNER\\FILE").error(), dos::DosError::PathNotFound);
  InAnotherProcess("rmdir SUB && mkdir sub/INNER");
  EXPECT_EQ(dos::host::Resolve("SUB\\INNER\\FILE").error(), dos::DosError::PathNotFound);
  InAnotherProcess("rmdir sub/INNER");
  EXPECT_EQ(Meant("SUB\\INNER\\FILE"), "sub/inner/file");
}

TEST_F(RememberedWalk, EndsWithAMountOnTheWay) {
  fs::create_directories(Host("other/inner"));
  fs::create_directories(Host("other/INNER"));
  Touch("other/inner/file");
  std::string mount =
      "mount --bind '" + Host("other").string() + "' '" + Host("sub").string() + "' 2>/dev/null";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "bind mounts are not permitted here";
  // Beneath the mount, "INNER" now has a twin: the remembered walk must not answer for it.
  dos::DosResult<dos::host::ResolvedPath> resolved = dos::host::Resolve("SUB\\INNER\\FILE");
  EXPECT_EQ(resolved.error(), dos::DosError::PathNotFound);
  EXPECT_EQ(std::system(("umount '" + Host("sub").string() + "'").c_str()), 0);
  EXPECT_EQ(Meant("SUB\\INNER\\FILE"), "sub/inner/file");
}

// The entry a rooted path names is remembered on the same terms, the directory holding it among
// those consulted: a twin made of it, the entry made anew, or a mount over its directory shows
// in the next answer.
TEST_F(RememberedWalk, NamedEntryFollowsEveryChangeOfItsDirectory) {
  fs::create_directories(Host("other/inner"));
  std::string mount =
      "mount --bind '" + Host("other").string() + "' '" + Host("sub").string() + "' 2>/dev/null";
  struct Step {
    std::string command;
    std::string named;  // the entry the next answer must name, relative; empty: none
  };
  for (const Step& step : std::initializer_list<Step>{
           {"", "sub/inner"},
           {"", "sub/inner"},
           {"mkdir sub/INNER", ""},
           {"rmdir sub/INNER", "sub/inner"},
           {"mv sub/inner sub/old && mkdir sub/inner", "sub/inner"},
           {"mkdir SUB", ""},
           {"rmdir SUB", "sub/inner"},
       }) {
    InAnotherProcess(step.command);
    std::optional<dos::host::NamedEntry> named = dos::host::EntryOf(Dos("SUB\\INNER"));
    if (step.named.empty()) {
      EXPECT_FALSE(named) << step.command;
      continue;
    }
    struct stat expected {};
    ASSERT_EQ(stat(Host(step.named).c_str(), &expected), 0) << step.named;
    ASSERT_TRUE(named) << step.command;
    EXPECT_EQ(named->device, expected.st_dev) << step.command;
    EXPECT_EQ(named->inode, expected.st_ino) << step.command;
  }
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "bind mounts are not permitted here";
  std::optional<dos::host::NamedEntry> named = dos::host::EntryOf(Dos("SUB\\INNER"));
  struct stat beneath {};
  EXPECT_EQ(stat(Host("sub/inner").c_str(), &beneath), 0);
  EXPECT_EQ(std::system(("umount '" + Host("sub").string() + "'").c_str()), 0);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->inode, beneath.st_ino);
}

}  // namespace
