// The DOS view of real host directories, as find first / find next report it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/extended_error.h"
#include "platform/dos/files.h"
#include "platform/dos/host/host.h"
#include "platform/dos/search.h"
#include "support/host_directory.h"

namespace {

namespace fs = std::filesystem;
using dos::DosError;
using dos::FindEntry;
using dos::FindMatches;

using DosView = testing_support::InHostDirectory;

std::vector<std::string> Names(const dos::DosResult<std::vector<FindEntry>>& found) {
  std::vector<std::string> names;
  if (found) {
    for (const FindEntry& entry : *found) names.push_back(entry.name);
  }
  return names;
}

const FindEntry* Entry(const std::vector<FindEntry>& entries, std::string_view name) {
  for (const FindEntry& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

TEST_F(DosView, ShowsOnlyWhatDosCanName) {
  for (const char* name :
       {"empty.txt", "README", "ok~1.t$t", "long_name_file.txt", "a.b.c", "has space", ".hidden",
        "page.html", "con.txt", "NUL", "Lpt1", "trailing."}) {
    Touch(name);
  }
  fs::create_directory(Host("Sub"));
  fs::create_directory(Host("long directory"));
  fs::create_directory_symlink(Host("Sub"), Host("link"));
  fs::create_symlink(Host("empty.txt"), Host("tofile"));
  fs::create_symlink(Host("nowhere"), Host("dead"));
  ASSERT_EQ(std::system(("mkfifo '" + Host("pipe").string() + "'").c_str()), 0);

  dos::DosResult<std::vector<FindEntry>> found = FindMatches(Dos("*.*"));
  ASSERT_TRUE(found);
  // "trailing." carries padding in its host name: no DOS text reaches it.
  EXPECT_EQ(Names(found),
            (std::vector<std::string>{"EMPTY.TXT", "LINK", "OK~1.T$T", "README", "SUB", "TOFILE"}));
  EXPECT_EQ(Entry(*found, "SUB")->attributes, dos::kAttrDirectory);
  EXPECT_EQ(Entry(*found, "LINK")->attributes, dos::kAttrDirectory);  // what it points to
  EXPECT_EQ(Entry(*found, "TOFILE")->attributes, dos::kAttrArchive);
}

TEST_F(DosView, ShowsReadOnlyAndNeverHiddenOrSystem) {
  Touch("ro.txt", "x");
  Touch("rw.txt", "x");
  fs::permissions(Host("ro.txt"), fs::perms::owner_write, fs::perm_options::remove);
  dos::DosResult<std::vector<FindEntry>> found = FindMatches("*.TXT");
  ASSERT_TRUE(found);
  EXPECT_EQ(Entry(*found, "RO.TXT")->attributes, dos::kAttrReadOnly | dos::kAttrArchive);
  EXPECT_EQ(Entry(*found, "RW.TXT")->attributes, dos::kAttrArchive);
}

// Twins that differ only in case are no DOS names: neither is listed, and no DOS call reaches
// either, so nothing can delete the one that holds data in the other's name.
TEST_F(DosView, ShowsNeitherOfTwoNamesDifferingInCaseAndTheResolverAgrees) {
  Touch("Readme", "");
  Touch("readme", "12345");
  Touch("abc.txt", "1");
  Touch("ABC.TXT", "22");
  Touch("Abc.Txt", "333");
  Touch("single.txt", "4444");

  dos::DosResult<std::vector<FindEntry>> found = FindMatches("*.*");
  ASSERT_TRUE(found);
  EXPECT_EQ(Names(found), (std::vector<std::string>{"SINGLE.TXT"}));
  EXPECT_EQ(FindMatches("README").error(), dos::DosError::NoMoreFiles);
  EXPECT_EQ(FindMatches("ABC.TXT").error(), dos::DosError::NoMoreFiles);
  EXPECT_EQ(dos::Delete("README").error(), dos::DosError::FileNotFound);
  EXPECT_EQ(dos::Open("abc.txt", dos::OpenAccess::Read).error(), dos::DosError::FileNotFound);
  EXPECT_EQ(dos::CreateNew("README", 0).error(), dos::DosError::AccessDenied);
  EXPECT_EQ(dos::Create("ABC.TXT", 0).error(), dos::DosError::AccessDenied);
  EXPECT_EQ(testing_support::ReadFile(Host("readme")), "12345");
  EXPECT_EQ(testing_support::ReadFile(Host("ABC.TXT")), "22");

  // One of them gone, the other is a DOS name again.
  fs::remove(Host("readme"));
  dos::DosResult<std::vector<FindEntry>> after = FindMatches("README");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->at(0).size, 0u);
}

TEST_F(DosView, MatchesWildcardsOnTheLastComponent) {
  for (const char* name : {"a.txt", "ab.txt", "abc.txt", "noext", "b.doc"}) Touch(name);
  fs::create_directory(Host("dir.txt"));
  struct Case {
    std::string_view pattern;
    std::vector<std::string> names;
  };
  for (const Case& c :
       std::initializer_list<Case>{{"*", {"NOEXT"}},
                                   {"*.", {"NOEXT"}},
                                   {"A?.TXT", {"A.TXT", "AB.TXT"}},
                                   {"*.TXT", {"A.TXT", "AB.TXT", "ABC.TXT", "DIR.TXT"}},
                                   {"*.T*", {"A.TXT", "AB.TXT", "ABC.TXT", "DIR.TXT"}},
                                   {"?.*", {"A.TXT", "B.DOC"}},
                                   {"c:*.doc", {"B.DOC"}}}) {
    EXPECT_EQ(Names(FindMatches(c.pattern)), c.names) << c.pattern;
  }
  EXPECT_EQ(Names(FindMatches(Dos("*.DOC"))), std::vector<std::string>{"B.DOC"});
}

TEST_F(DosView, ANameWithoutWildcardsMatchesThatOneEntry) {
  Touch("empty.txt");
  Touch("long_name_file.txt");
  fs::create_directory(Host("sub"));
  EXPECT_EQ(Names(FindMatches(Dos("EMPTY.TXT"))), std::vector<std::string>{"EMPTY.TXT"});
  EXPECT_EQ(Names(FindMatches("Empty.Txt   ")), std::vector<std::string>{"EMPTY.TXT"});
  dos::DosResult<std::vector<FindEntry>> directory = FindMatches("SUB");
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->at(0).attributes, dos::kAttrDirectory);
  // Reachable by path, but not part of the view: never listed, so never deleted by a DEL.
  EXPECT_EQ(FindMatches("long_name_file.txt").error(), DosError::NoMoreFiles);
}

TEST_F(DosView, SaysNoMoreFilesOrPathNotFound) {
  Touch("con.txt");
  fs::create_directory(Host("empty"));
  struct Case {
    std::string pattern;
    DosError error;
  };
  for (const Case& c : std::initializer_list<Case>{{"EMPTY\\*.*", DosError::NoMoreFiles},
                                                   {"*.XYZ", DosError::NoMoreFiles},
                                                   {"CON.TXT", DosError::NoMoreFiles},
                                                   {"VERYLONGNAME.*", DosError::NoMoreFiles},
                                                   {"EMPTY\\", DosError::NoMoreFiles},
                                                   {"NOWHERE\\*.*", DosError::PathNotFound},
                                                   {"E?PTY\\*.*", DosError::PathNotFound},
                                                   {"CON.TXT\\*.*", DosError::PathNotFound},
                                                   {"D:\\*.*", DosError::InvalidDrive}}) {
    EXPECT_EQ(FindMatches(c.pattern).error(), c.error) << c.pattern;
    EXPECT_EQ(dos::GetExtendedError().code, static_cast<uint16_t>(c.error)) << c.pattern;
  }
}

TEST_F(DosView, ReportsSizeAndLocalDateAndTime) {
  Touch("five.txt", "12345");
  Touch("old.txt");
  ASSERT_EQ(
      std::system(("touch -d '2024-03-05 13:45:31' '" + Host("five.txt").string() + "'").c_str()),
      0);
  ASSERT_EQ(
      std::system(("touch -d '1975-06-01 12:00:00' '" + Host("old.txt").string() + "'").c_str()),
      0);
  dos::DosResult<std::vector<FindEntry>> found = FindMatches("*.TXT");
  ASSERT_TRUE(found);
  const FindEntry* five = Entry(*found, "FIVE.TXT");
  EXPECT_EQ(five->size, 5u);
  EXPECT_EQ(five->date, (2024 - 1980) << 9 | 3 << 5 | 5);
  EXPECT_EQ(five->time, 13 << 11 | 45 << 5 | 31 / 2);
  // Before 1980 DOS has no date: the earliest it knows.
  EXPECT_EQ(Entry(*found, "OLD.TXT")->date, 0 << 9 | 1 << 5 | 1);

  // A search that needs no dates finds the same entries, dates left 0.
  for (std::string_view pattern : {"*.TXT", "FIVE.TXT"}) {
    dos::DosResult<std::vector<FindEntry>> undated =
        FindMatches(pattern, dos::EntryDates::NotWanted);
    ASSERT_TRUE(undated) << pattern;
    const FindEntry* same = Entry(*undated, "FIVE.TXT");
    ASSERT_NE(same, nullptr) << pattern;
    EXPECT_EQ(same->size, 5u);
    EXPECT_EQ(same->attributes, five->attributes);
    EXPECT_EQ(same->date, 0);
    EXPECT_EQ(same->time, 0);
  }
}

TEST_F(DosView, ALargeFileNeverLooksEmpty) {
  // 4 GiB has zero low 32 bits; a sparse file costs no disk.
  Touch("huge.bin");
  fs::resize_file(Host("huge.bin"), uintmax_t{1} << 32);
  dos::DosResult<std::vector<FindEntry>> found = FindMatches("HUGE.BIN");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->at(0).size, 0xFFFFFFFFu);
}

// A directory of thousands of names, made in no order: listed in byte order of the DOS names
// (not of their 8.3 fields: "A-B" comes before "A.B", which comes before "AB"), each twin
// group left out wherever it falls, whether it holds two spellings or three, or a spelling that
// is no file beside one that is, both by the search that gathers and by the one that hands out.
TEST_F(DosView, ALargeDirectoryIsListedInByteOrderWithoutItsTwins) {
  std::vector<std::string> host_names = {"A-B", "A.B", "AB", "A!", "A", "A.BC", "Z~1.$$$"};
  for (int i = 0; i < 3000; ++i) {
    // 7919 is prime: the names are made in an order unlike their sorted one.
    int n = i * 7919 % 3000;
    host_names.push_back((n % 2 ? "f" : "F") + std::to_string(n) + (n % 3 ? ".dat" : ".D"));
  }
  // Beside f17.dat, F1002.D and f2999.dat of the names above.
  std::vector<std::string> twins = {"F17.DAT", "f1002.D", "F1002.d", "F2999.dAT"};
  for (const std::string& name : host_names) Touch(name);
  for (const std::string& name : twins) Touch(name);
  ASSERT_EQ(std::system(("mkfifo '" + Host("pipe.txt").string() + "'").c_str()), 0);
  Touch("PIPE.TXT");

  std::set<std::string> expected;
  for (const std::string& name : host_names) expected.insert(testing_support::Upper(name));
  for (const std::string& name : twins) expected.erase(testing_support::Upper(name));
  std::vector<std::string> listed(expected.begin(), expected.end());
  ASSERT_EQ(listed.size(), host_names.size() - 3);

  EXPECT_EQ(Names(FindMatches(Dos("*.*"))), listed);
  std::vector<std::string> visited;
  ASSERT_TRUE(dos::ForEachMatch(
      Dos("*.*"),
      [](const FindEntry& entry, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(entry.name);
      },
      &visited));
  EXPECT_EQ(visited, listed);
}

}  // namespace

// The entry-at-a-time search hands out what FindMatches gathers, in its order, and answers as it
// does when nothing is found.
TEST_F(DosView, ForEachMatchVisitsWhatFindMatchesFinds) {
  for (const char* name : {"b.txt", "a.txt", "c.dat", "Twin", "twin"}) Touch(name);
  fs::create_directory(Host("sub"));
  struct Case {
    std::string pattern;
    DosError error;
  };
  for (const Case& c : std::initializer_list<Case>{{"*.*", DosError::None},
                                                   {"*.TXT", DosError::None},
                                                   {"*.XYZ", DosError::NoMoreFiles},
                                                   {"NOWHERE\\*.*", DosError::PathNotFound}}) {
    std::vector<std::string> visited;
    dos::DosResult<void> answer = dos::ForEachMatch(
        Dos(c.pattern),
        [](const FindEntry& entry, void* context) {
          static_cast<std::vector<std::string>*>(context)->push_back(entry.name);
        },
        &visited);
    EXPECT_EQ(answer.error(), c.error) << c.pattern;
    EXPECT_EQ(visited, Names(FindMatches(Dos(c.pattern)))) << c.pattern;
  }
}
