// DOS names and paths: the 8.3 rules, wildcards, devices, and the resolver on real directories.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/directory.h"
#include "platform/dos/host/host.h"
#include "platform/dos/host/names.h"
#include "platform/dos/host/process_host.h"
#include "support/host_directory.h"

namespace {

namespace fs = std::filesystem;
using dos::DosError;
using dos::host::DeviceKind;
using dos::host::Resolve;

// The text is split at its dot and the blanks that end each part are dropped, so "A  .B  " gives
// "A.B". A dot with nothing left after it goes too: "README." gives "README". Case, length and
// inner blanks are left alone, as "long name.text" shows, and a text of blanks gives an empty one.
TEST(NormalForm, DropsPaddingOfNameAndExtension) {
  struct Case {
    std::string_view component, normal;
  };
  for (const Case& c : std::initializer_list<Case>{{"README.   ", "README"},
                                                   {"README.", "README"},
                                                   {"README", "README"},
                                                   {"A  .B  ", "A.B"},
                                                   {"empty.txt", "empty.txt"},
                                                   {"long name.text", "long name.text"},
                                                   {"   ", ""}}) {
    EXPECT_EQ(dos::host::NormalForm(c.component), c.normal) << c.component;
  }
}

// A name passes with one to eight characters, then optionally a dot and one to three more. Lower
// case is refused, so this judges the DOS form of a name and not the host's spelling, which the
// resolver below finds in any case.
TEST(IsValidDosName, AcceptsEightThreeNamesOfDosCharacters) {
  // "$X!#%&'(.)-@" fills both parts exactly, eight characters and three, using punctuation alone
  // but for the X. Bytes from 0x80 up count as ordinary name characters.
  for (std::string_view name :
       {"A", "ABCDEFGH.XYZ", "$X!#%&'(.)-@", "^_`{}~", "\x80\xFF.\x90", "1.2"}) {
    EXPECT_TRUE(dos::host::IsValidDosName(name)) << name;
  }
  // "README." carries padding: DOS text drops it, so no host name may hold it.
  for (std::string_view name :
       {"", ".TXT", "ABCDEFGHI", "A.ABCD", "A.B.C", "A B", "A+B", "A*B", "A?", "a", "A;B", "A=B",
        "A,B", "A[B]", "A\"B", "README.", "README "}) {
    EXPECT_FALSE(dos::host::IsValidDosName(name)) << name;
  }
}

// The part before the dot decides, with its trailing blanks dropped and case ignored: "CON  .TXT"
// is CON. It must match as a whole, so "NULL" and "XNUL" are ordinary names, and a device name
// used as the extension, as in "EMPTY.NUL", means nothing. The numbered devices have bounds: COM4
// and LPT3 are devices, COM5 and LPT0 are not.
TEST(DeviceForName, KnowsDevicesInAnyCaseWithAnyExtension) {
  struct Case {
    std::string_view component;
    DeviceKind device;
  };
  for (const Case& c : std::initializer_list<Case>{{"NUL", DeviceKind::Nul},
                                                   {"nul.txt", DeviceKind::Nul},
                                                   {"con", DeviceKind::Con},
                                                   {"CON  .TXT", DeviceKind::Con},
                                                   {"Clock$", DeviceKind::Other},
                                                   {"aux", DeviceKind::Other},
                                                   {"PRN.LOG", DeviceKind::Other},
                                                   {"COM4", DeviceKind::Other},
                                                   {"LPT3.X", DeviceKind::Other},
                                                   {"COM5", DeviceKind::None},
                                                   {"LPT0", DeviceKind::None},
                                                   {"NULL", DeviceKind::None},
                                                   {"XNUL", DeviceKind::None},
                                                   {"EMPTY.NUL", DeviceKind::None}}) {
    EXPECT_EQ(dos::host::DeviceForName(c.component), c.device) << c.component;
  }
}

// Pattern and name are compared as fixed fields of eight and three characters padded with blanks,
// and "?" also matches a blank. "A?.TXT" therefore takes "A.TXT" and "AB.TXT", while the C of
// "ABC.TXT" meets a blank in the pattern. A star fills the rest of its field and what follows it
// there is lost, so "A*B.TXT" takes "AXYZ.TXT". "*" alone leaves the extension blank and so misses
// "A.TXT".
TEST(MatchesPattern, HasTheDosEightThreeMeaning) {
  struct Case {
    std::string_view pattern, name;
    bool matches;
  };
  for (const Case& c : std::initializer_list<Case>{{"*.*", "README", true},
                                                   {"*.*", "A.TXT", true},
                                                   {"*", "README", true},
                                                   {"*", "A.TXT", false},
                                                   {"*.", "README", true},
                                                   {"A?.TXT", "A.TXT", true},
                                                   {"A?.TXT", "AB.TXT", true},
                                                   {"A?.TXT", "ABC.TXT", false},
                                                   {"*.T?", "A.T", true},
                                                   {"*.T?T", "A.TT", false},
                                                   {"A*B.TXT", "AXYZ.TXT", true},
                                                   {"????????.???", "ABCDEFGH.XYZ", true},
                                                   {"?", "AB", false},
                                                   {"*.TXT", "EMPTY.TXT", true},
                                                   {"*.TXT", "EMPTY.TX", false},
                                                   {"EMPTY.*", "EMPTY", true},
                                                   {"E*.*", "README", false},
                                                   {"ABCDEFGH*.*", "ABCDEFGH.Z", true}}) {
    // A pattern that does not fit the fields gives no value, so this must be checked before it is
    // dereferenced below.
    std::optional<dos::host::FcbName> pattern = dos::host::PatternForm(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(dos::host::MatchesPattern(*pattern, c.name), c.matches)
        << c.pattern << " against " << c.name;
  }
}

// The limit counts the characters written before a star: "ABCDEFGHI*" has nine and is refused,
// while "ABCDEFGH*.*" above has eight and passes. Callers have to handle the empty result as a
// pattern that matches nothing.
TEST(PatternForm, RefusesPartsTooLongInsteadOfCuttingThem) {
  // DOS would cut "VERYLONGNAME" to "VERYLONG" and match, or delete, another file.
  for (std::string_view pattern : {"VERYLONGNAME.TXT", "A.TEXT", "A.B.C", "ABCDEFGHI*"}) {
    EXPECT_FALSE(dos::host::PatternForm(pattern)) << pattern;
  }
}

// The fixture holds one file in a subdirectory and one beside it, with host spellings in different
// case. Relative DOS paths in the tests are resolved from the directory that contains them.
class Resolver : public testing_support::InHostDirectory {
 protected:
  void SetUp() override {
    InHostDirectory::SetUp();
    fs::create_directory(Host("src"));
    Touch("src/empty.txt");
    Touch("README");
  }
  // Success here does not mean that the entry exists: a free name in an existing directory also
  // has a host path. On an error the expectation is recorded and an empty string returned, so the
  // caller's comparison still runs and fails with its own message.
  std::string Resolved(std::string_view dos_path) {
    dos::DosResult<dos::host::ResolvedPath> resolved = Resolve(dos_path);
    EXPECT_TRUE(resolved) << dos_path;
    return resolved ? resolved->host_path : std::string();
  }
};

// The spellings vary the drive prefix, slash direction, case, padding, "." and ".." steps and a
// doubled backslash. "c:src\\Empty.Txt" has no backslash after the drive, so it starts at the
// current directory and not at the root.
TEST_F(Resolver, TakesEverySpellingOfOnePath) {
  std::string empty = Host("src/empty.txt").string();
  for (std::string spelling :
       {Dos("SRC\\EMPTY.TXT"), Dos("src/empty.txt"), std::string("SRC\\EMPTY.TXT"),
        std::string("c:src\\Empty.Txt"), std::string(".\\SRC\\.\\EMPTY.TXT"),
        std::string("SRC\\..\\SRC\\\\EMPTY.TXT"), std::string("src\\empty.txt   "),
        std::string("SRC\\EMPTY  .TXT")}) {
    EXPECT_EQ(Resolved(spelling), empty) << spelling;
  }
}

TEST_F(Resolver, DropsThePaddingOfTheEightThreeForm) {
  for (std::string_view spelling : {"README.   ", "README.", "readme", "Readme  "}) {
    EXPECT_EQ(Resolved(spelling), Host("README").string()) << spelling;
  }
  // No such file exists, so the name cannot come from a directory entry: the padding has to be
  // dropped from the text itself, or a file created through this path would be called "NEW.".
  EXPECT_EQ(Resolved("NEW.   "), Host("NEW").string());
}

// A ".." at the root stays there instead of failing, and the root of drive C is the root of the
// host's file system.
TEST_F(Resolver, StaysAtTheRootOnTheWayUp) {
  dos::DosResult<dos::host::ResolvedPath> root = Resolve("C:\\..\\..");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->host_path, "/");
  EXPECT_TRUE(root->is_directory);
  // The first ".." stays at the root, TMP steps into the host's /tmp and the last ".." comes back.
  // The host must have that directory, since a missing one in the middle of a path is an error.
  EXPECT_EQ(Resolved("\\..\\TMP\\.."), "/");
}

// A missing last component is a successful answer with `exists` false, which a caller needs in
// order to create the file. A missing directory before it, or a file standing in its place, is an
// error.
TEST_F(Resolver, TellsAMissingFileFromAMissingDirectory) {
  dos::DosResult<dos::host::ResolvedPath> missing_file = Resolve("SRC\\NEW.TXT");
  ASSERT_TRUE(missing_file);
  EXPECT_FALSE(missing_file->exists);
  // The directory takes the spelling found on the host, `src`, while the missing name is appended
  // after it.
  EXPECT_EQ(missing_file->host_path, Host("src/NEW.TXT").string());
  EXPECT_EQ(Resolve("NOWHERE\\NEW.TXT").error(), DosError::PathNotFound);
  EXPECT_EQ(Resolve("SRC\\EMPTY.TXT\\NEW.TXT").error(), DosError::PathNotFound);  // a file
}

// The drive is judged before the rest of the path: "D:\\SRC" fails although SRC exists here, and
// "1:\\" is taken as a bad drive, not as an odd file name.
TEST_F(Resolver, KnowsOnlyDriveC) {
  for (std::string_view path : {"D:\\SRC", "a:x", "d:", "1:\\"}) {
    EXPECT_EQ(Resolve(path).error(), DosError::InvalidDrive) << path;
  }
}

// The device name has to win over the directory lookup: "C:\\NOWHERE\\CON" would otherwise end in
// PathNotFound. Con is mapped to the terminal, while Nul and the other devices share /dev/null, so
// `device` is what tells those apart.
TEST_F(Resolver, FindsDevicesInEveryDirectoryEvenAMissingOne) {
  struct Case {
    std::string_view path;
    DeviceKind device;
    std::string_view host;
  };
  for (const Case& c :
       std::initializer_list<Case>{{"NUL", DeviceKind::Nul, "/dev/null"},
                                   {"SRC\\nul.txt", DeviceKind::Nul, "/dev/null"},
                                   {"C:\\NOWHERE\\CON", DeviceKind::Con, "/dev/tty"},
                                   {"lpt1.doc", DeviceKind::Other, "/dev/null"},
                                   {"CLOCK$", DeviceKind::Other, "/dev/null"}}) {
    dos::DosResult<dos::host::ResolvedPath> resolved = Resolve(c.path);
    ASSERT_TRUE(resolved) << c.path;
    EXPECT_EQ(resolved->device, c.device) << c.path;
    EXPECT_EQ(resolved->host_path, c.host) << c.path;
  }
}

// A name that two host entries equal ignoring case means neither; one alone, in any case, is
// what every spelling of the name reaches.
TEST_F(Resolver, TwinSpellingsNameNothing) {
  // The twins can only be made on a host file system that tells case apart; elsewhere the second
  // call would reach the first file again.
  Touch("Mixed");
  Touch("MIXED");
  Touch("Other");
  fs::create_directory(Host("dir"));
  fs::create_directory(Host("DIR"));
  Touch("dir/inside");
  // Even the exact host spelling is ambiguous. The lookup still succeeds, with `exists` false and
  // `ambiguous` true, so that a caller can tell a twin from a free name and not create a third.
  for (std::string_view path : {"Mixed", "mixed", "MIXED"}) {
    dos::DosResult<dos::host::ResolvedPath> resolved = Resolve(path);
    ASSERT_TRUE(resolved) << path;
    EXPECT_FALSE(resolved->exists) << path;
    EXPECT_TRUE(resolved->ambiguous) << path;
  }
  for (std::string_view path : {"OTHER", "other", "oThEr"}) {
    EXPECT_EQ(Resolved(path), Host("Other").string()) << path;
  }
  // A twin in the middle of a path counts as a missing directory, although only `dir` holds the
  // file asked for.
  EXPECT_EQ(Resolve("DIR\\INSIDE").error(), DosError::PathNotFound);
}

// Padding belongs to the text, never to a host name: "src." and "src " are no DOS names, and a
// padded text that could also mean an entry spelled as it stands means nothing.
TEST_F(Resolver, PaddedHostNamesAreReachedByNoText) {
  fs::create_directory(Host("data"));
  fs::create_directory(Host("data."));
  fs::create_directory(Host("only."));
  fs::create_directory(Host("blank "));
  Touch("data/file");
  // The unpadded text has one meaning, since `data.` is no twin of `data`. Only text that carries
  // padding itself can collide with the padded entry, as in the loop below.
  EXPECT_EQ(Resolved("DATA"), Host("data").string());
  EXPECT_EQ(Resolved("DATA\\FILE"), Host("data/file").string());
  for (std::string_view path : {"DATA.", "data.  "}) {
    dos::DosResult<dos::host::ResolvedPath> resolved = Resolve(path);
    ASSERT_TRUE(resolved) << path;
    EXPECT_TRUE(resolved->ambiguous) << path;
  }
  EXPECT_EQ(Resolve("DATA.\\FILE").error(), DosError::PathNotFound);
  // Here no unpadded `only` or `blank` exists, so nothing competes for the name, and still neither
  // spelling reaches the padded entry.
  for (std::string_view path : {"ONLY.", "ONLY", "BLANK ", "BLANK"}) {
    dos::DosResult<dos::host::ResolvedPath> resolved = Resolve(path);
    ASSERT_TRUE(resolved) << path;
    EXPECT_FALSE(resolved->exists) << path;
  }
}

// Whoever asks, a name means the one entry equal to it ignoring case, and a twin in mixed case
// (`Pair` beside `PAIR`) makes the name mean neither: no spelling is preferred to another.
TEST_F(Resolver, MixedCaseTwinsAndParentsAreSeenByEveryLookup) {
  fs::create_directories(Host("MiXed/dest"));
  fs::create_directories(Host("MiXed/src"));
  Touch("MiXed/src/FILE.TXT");
  Touch("lower");
  Touch("CaMeL");
  Touch("Pair");
  Touch("PAIR");
  Touch("readme");
  Touch("Readme");
  // Standing in `dest` means that `src` is reached by walking down through the mixed-case parent,
  // not from the current directory.
  fs::current_path(Host("MiXed/dest"));
  EXPECT_EQ(Resolved(Dos("MIXED\\SRC\\FILE.TXT")), Host("MiXed/src/FILE.TXT").string());
  EXPECT_EQ(Resolved(Dos("LOWER")), Host("lower").string());
  EXPECT_EQ(Resolved(Dos("camel")), Host("CaMeL").string());
  // "README" equals neither `readme` nor `Readme` byte for byte, yet it is as ambiguous as the
  // exact spellings.
  for (std::string_view name : {"pair", "PAIR", "Pair", "readme", "README", "Readme"}) {
    dos::DosResult<dos::host::ResolvedPath> twin = Resolve(Dos(name));
    ASSERT_TRUE(twin) << name;
    EXPECT_TRUE(twin->ambiguous) << name;
  }
}

TEST_F(Resolver, RefusesWhatNoHostNameMayHold) {
  // The length is given because a view made from the bare literal would stop at the zero byte and
  // name the existing EMPTY.TXT. The 16 bytes are the 15 written characters and the literal's own
  // closing zero.
  EXPECT_EQ(Resolve(std::string_view("SRC\\EMPTY.TXT\0X", 16)).error(), DosError::PathNotFound);
  // The place of the wildcard chooses the error: in the last component it is FileNotFound, in a
  // directory it is PathNotFound.
  EXPECT_EQ(Resolve("SRC\\*.TXT").error(), DosError::FileNotFound);
  EXPECT_EQ(Resolve("S?C\\EMPTY.TXT").error(), DosError::PathNotFound);
}

// Both names stand in the host directory, so finding an entry is not enough: the link must lead
// somewhere, and what it names must be a file or a directory.
TEST_F(Resolver, DanglingLinksAndPipesAreNotThere) {
  fs::create_symlink(Host("nowhere"), Host("DEAD"));
  ASSERT_EQ(std::system(("mkfifo '" + Host("PIPE").string() + "'").c_str()), 0);
  for (std::string_view name : {"DEAD", "dead", "PIPE"}) {
    dos::DosResult<dos::host::ResolvedPath> resolved = Resolve(name);
    ASSERT_TRUE(resolved) << name;
    EXPECT_FALSE(resolved->exists) << name;
  }
}

}  // namespace

// Every path is walked afresh: a directory renamed away is not found any more, and the next walk
// finds what now stands there.
TEST_F(Resolver, WalksAgainWhenARememberedDirectoryGoes) {
  const std::string file = Dos("SRC\\EMPTY.TXT");
  EXPECT_EQ(Resolved(file), Host("src/empty.txt").string());

  fs::rename(Host("src"), Host("old"));
  dos::DosResult<dos::host::ResolvedPath> gone = Resolve(file);
  EXPECT_EQ(gone.error(), dos::DosError::PathNotFound);

  // The new directory differs from the first in case, so an answer remembered from the first walk
  // would show up as `src` in the path.
  fs::create_directory(Host("Src"));
  Touch("Src/empty.txt");
  EXPECT_EQ(Resolved(file), Host("Src/empty.txt").string());
}

namespace {

// Every directory the host DOS hands out in DOS form names that directory again, or it is not
// handed out at all: the DOS form of `src.` is the text of `src`, and of `dest` beside `DEST` a
// name that means neither.
class RoundTrip : public testing_support::InHostDirectory {};

// Three views of the same question must agree: the current directory, the true name of "." and
// `ReachOfDirectory`. Where a DOS form exists, it is also resolved again and must lead to the same
// identity.
TEST_F(RoundTrip, DirectoriesWithoutADosFormAreNotFound) {
  for (const char* name : {"src", "src.", "src ", "dest", "DEST", "long name dir", "a\\b", "a"}) {
    fs::create_directories(Host(name));
  }
  // The nested `b` in `a` gives a real meaning to the text that the single host name `a\b` would
  // produce, so handing that text out would name the wrong directory.
  fs::create_directory(Host("a/b"));
  struct Case {
    std::string directory;
    bool maps_back;
  };
  for (const Case& c : std::initializer_list<Case>{{"src", true},
                                                   {"src.", false},
                                                   {"src ", false},
                                                   {"dest", false},
                                                   {"DEST", false},
                                                   {"long name dir", true},
                                                   {"a\\b", false},
                                                   {"a/b", true}}) {
    fs::current_path(Host(c.directory));
    dos::DosResult<std::string> current = dos::GetCurrentDirectory(0);
    EXPECT_EQ(current.ok(), c.maps_back) << c.directory;
    dos::DosResult<std::string> true_name = dos::TrueName(".");
    EXPECT_EQ(true_name.ok(), c.maps_back) << c.directory;
    if (current) {
      // The current directory comes without its leading backslash. Without the one added here the
      // text would be resolved from the current directory instead of the root.
      dos::DosResult<dos::FileIdentity> back = dos::DirectoryIdentity("\\" + current.value());
      ASSERT_TRUE(back) << c.directory;
      EXPECT_EQ(back.value(), dos::DirectoryIdentity(".").value()) << c.directory;
    }
    EXPECT_EQ(dos::host::ReachOfDirectory(Host(c.directory).string()) ==
                  dos::host::ProgramDirectory::MapsBack,
              c.maps_back)
        << c.directory;
  }
}

// One directory, however it is reached, is one identity; a file or a missing name is none.
TEST_F(RoundTrip, IdentityFollowsTheDirectoryNotItsSpelling) {
  // The link has a host path of its own, so identities agree only if they follow the link to the
  // directory behind it.
  fs::create_directory(Host("real"));
  fs::create_directory_symlink(Host("real"), Host("link"));
  Touch("real/file");
  dos::DosResult<dos::FileIdentity> real = dos::DirectoryIdentity("REAL");
  ASSERT_TRUE(real);
  for (std::string_view spelling : {"LINK", "link\\", ".\\REAL\\..\\LINK", "real\\."}) {
    dos::DosResult<dos::FileIdentity> other = dos::DirectoryIdentity(spelling);
    ASSERT_TRUE(other) << spelling;
    EXPECT_EQ(other.value(), real.value()) << spelling;
  }
  EXPECT_FALSE(dos::DirectoryIdentity("REAL\\FILE"));
  EXPECT_FALSE(dos::DirectoryIdentity("NOWHERE"));
  EXPECT_FALSE(dos::DirectoryIdentity("NUL"));
}

}  // namespace
