// The handle functions on real files and devices.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos/devices.h"
#include "platform/dos/directory.h"
#include "platform/dos/extended_error.h"
#include "platform/dos/files.h"
#include "support/host_directory.h"

namespace {

namespace fs = std::filesystem;
using dos::DosError;
using dos::Handle;
using dos::OpenAccess;
using dos::SeekOrigin;
using testing_support::ListNames;
using testing_support::ReadFile;

using FileServices = testing_support::InHostDirectory;

// Handles 0 to 4 are taken before a test opens anything, so files get 5 to 19, which is 19 - 5 + 1
// = 15 open at once.
constexpr Handle kFirstFileHandle = 5;
constexpr Handle kLastHandle = 19;

// Folds both ways a write can fall short into one value: the service's own error, or WriteFault
// when fewer bytes were taken than given. The count is 16 bits wide, so text must stay below 65536
// bytes; 65537 would be cast to 1, and the comparison would then report WriteFault.
DosError WriteText(Handle handle, std::string_view text) {
  dos::DosResult<uint16_t> written =
      dos::Write(handle, text.data(), static_cast<uint16_t>(text.size()));
  if (!written) return written.error();
  return written.value() == text.size() ? DosError::None : DosError::WriteFault;
}

// Cuts the buffer to the count the service reports, so a caller may ask for more than is left. A
// failed read marks the test as failed and yields an empty string, which lets the test go on to
// its cleanup.
std::string ReadText(Handle handle, uint16_t count) {
  std::string buffer(count, '\0');
  dos::DosResult<uint16_t> read = dos::Read(handle, buffer.data(), count);
  EXPECT_TRUE(read);
  buffer.resize(read ? read.value() : 0);
  return buffer;
}

// Holds the code of the latest failure, so the tests ask for it right after the call they mean,
// before another service call comes between.
uint16_t LastExtendedError() {
  return dos::GetExtendedError().code;
}

TEST_F(FileServices, CreateWriteSeekReadCloseRoundTrip) {
  dos::DosResult<Handle> handle = dos::Create("DATA.BIN", 0);
  ASSERT_TRUE(handle);
  EXPECT_EQ(*handle, kFirstFileHandle);  // 3 and 4 belong to AUX and PRN
  EXPECT_EQ(WriteText(*handle, "hello world"), DosError::None);
  EXPECT_EQ(dos::Seek(*handle, 6, SeekOrigin::Start).value(), 6u);
  // Asks for 100 bytes where 11 - 6 = 5 remain: a short count is a success, not an error.
  EXPECT_EQ(ReadText(*handle, 100), "world");
  EXPECT_EQ(dos::Seek(*handle, 0, SeekOrigin::End).value(), 11u);
  // The offset is signed and counts from the end reached by the seek before it: 11 - 5 = 6.
  EXPECT_EQ(dos::Seek(*handle, -5, SeekOrigin::Current).value(), 6u);
  EXPECT_TRUE(dos::Close(*handle));
  EXPECT_EQ(ReadFile(Host("DATA.BIN")), "hello world");

  // Opens by full path and in lower case what was created by a bare upper-case name, so both forms
  // must lead to the same host file.
  dos::DosResult<Handle> again = dos::Open(Dos("data.bin"), OpenAccess::Read);
  ASSERT_TRUE(again);
  EXPECT_EQ(ReadText(*again, 5), "hello");
  EXPECT_TRUE(dos::Close(*again));
}

TEST_F(FileServices, GivesTheLowestFreeHandleUntilNoneIsLeft) {
  Touch("A.TXT");
  std::vector<Handle> handles;
  // Opening one file again and again still takes a new handle each time; the 15 rounds use up the
  // table.
  for (Handle expected = kFirstFileHandle; expected <= kLastHandle; ++expected) {
    dos::DosResult<Handle> handle = dos::Open("A.TXT", OpenAccess::Read);
    ASSERT_TRUE(handle);
    EXPECT_EQ(*handle, expected);
    handles.push_back(*handle);
  }
  // The sixteenth open has no handle left, and the same failure must also show as extended error
  // 4.
  EXPECT_EQ(dos::Open("A.TXT", OpenAccess::Read).error(), DosError::TooManyOpenFiles);
  EXPECT_EQ(LastExtendedError(), 4);
  EXPECT_TRUE(dos::Close(7));
  // The freed number lies in the middle of the table, so getting 7 back shows a search from the
  // bottom and not a counter.
  EXPECT_EQ(dos::Open("A.TXT", OpenAccess::Read).value(), 7);
  // Handle 7 is open again by now, so each recorded number is valid for exactly one more close.
  for (Handle handle : handles) EXPECT_TRUE(dos::Close(handle));
}

TEST_F(FileServices, WriteOfNothingLeavesTheFileAsItIs) {
  Touch("KEEP.TXT", "abc");
  dos::DosResult<Handle> handle = dos::Open("KEEP.TXT", OpenAccess::ReadWrite);
  ASSERT_TRUE(handle);
  // Interrupt 21h function 40h with a count of zero sets the file's length to the current
  // position, which is 0 here. dos::Write does not do that: it reports 0 bytes and "abc" stays.
  EXPECT_EQ(dos::Write(*handle, "", 0).value(), 0u);
  EXPECT_TRUE(dos::Close(*handle));
  EXPECT_EQ(ReadFile(Host("KEEP.TXT")), "abc");
}

TEST_F(FileServices, CreateOverAnotherSpellingTruncatesThatFile) {
  Touch("data.txt", "old content");
  dos::DosResult<Handle> handle = dos::Create("DATA.TXT", 0);
  ASSERT_TRUE(handle);
  EXPECT_TRUE(dos::Close(*handle));
  // A single entry in the old spelling shows that the existing file was reused; on a
  // case-sensitive host a plain create would have left "DATA.TXT" beside it.
  EXPECT_EQ(ListNames(Host()), std::vector<std::string>{"data.txt"});
  EXPECT_EQ(ReadFile(Host("data.txt")), "");
}

TEST_F(FileServices, CreateNamesTheNewFileAsDosWritesIt) {
  // The blanks and the bare dot at the end of "README.   " fall away, while upper and lower case
  // stay as typed.
  for (std::string_view name : {"EMPTY.TXT", "README.   ", "Mixed.Txt"}) {
    dos::DosResult<Handle> handle = dos::Create(name, 0);
    ASSERT_TRUE(handle) << name;
    EXPECT_TRUE(dos::Close(*handle));
  }
  EXPECT_EQ(ListNames(Host()), (std::vector<std::string>{"EMPTY.TXT", "Mixed.Txt", "README"}));
}

TEST_F(FileServices, CreateReadOnlyGivesAWritableHandleOnAReadOnlyFile) {
  dos::DosResult<Handle> handle = dos::Create("RO.TXT", dos::kAttrReadOnly);
  ASSERT_TRUE(handle);
  // The read-only attribute binds later opens, not the handle that Create itself returns, so a
  // program can still fill the file it has just made.
  EXPECT_EQ(WriteText(*handle, "x"), DosError::None);
  EXPECT_TRUE(dos::Close(*handle));
  // Create was given the read-only bit alone; the archive bit comes on top of it.
  EXPECT_EQ(dos::GetAttributes("RO.TXT").value(), dos::kAttrReadOnly | dos::kAttrArchive);
  // Creating over an existing file would truncate it, so read-only must stop this as well as
  // opening for writing. The "x" read back at the end shows that neither attempt touched the
  // content.
  EXPECT_EQ(dos::Create("RO.TXT", 0).error(), DosError::AccessDenied);
  EXPECT_EQ(dos::Open("RO.TXT", OpenAccess::Write).error(), DosError::AccessDenied);
  EXPECT_EQ(ReadFile(Host("RO.TXT")), "x");
}

TEST_F(FileServices, CreateRefusesWhatDosCouldNeverSeeAgain) {
  // The target is never made, so the link dangles; a host open that creates files would follow it
  // and make "elsewhere.txt".
  fs::create_symlink(Host("elsewhere.txt"), Host("LINK.TXT"));
  fs::create_directory(Host("SUB"));
  struct Case {
    std::string_view name;
    DosError error;
  };
  // The answer depends on the kind of name: one that does not fit the 8.3 form gives PathNotFound,
  // a wildcard FileNotFound, and an existing link or directory AccessDenied.
  for (const Case& c : std::initializer_list<Case>{{"long_file_name.txt", DosError::PathNotFound},
                                                   {"A B.TXT", DosError::PathNotFound},
                                                   {"*.TXT", DosError::FileNotFound},
                                                   {"LINK.TXT", DosError::AccessDenied},
                                                   {"SUB", DosError::AccessDenied},
                                                   {"NOWHERE\\A.TXT", DosError::PathNotFound}}) {
    EXPECT_EQ(dos::Create(c.name, 0).error(), c.error) << c.name;
  }
  // The dangling link was not followed to make a file outside.
  EXPECT_FALSE(fs::exists(Host("elsewhere.txt")));
  EXPECT_EQ(ListNames(Host()), (std::vector<std::string>{"LINK.TXT", "SUB"}));
}

TEST_F(FileServices, OpenAnswersLikeDos) {
  fs::create_directory(Host("SUB"));
  Touch("FILE.TXT", "x");
  struct Case {
    std::string_view path;
    DosError error;
  };
  // "FILE.TXT\\X" uses a file as if it were a directory, which counts as a bad path and not as a
  // missing file.
  for (const Case& c : std::initializer_list<Case>{{"MISSING.TXT", DosError::FileNotFound},
                                                   {"NOWHERE\\FILE.TXT", DosError::PathNotFound},
                                                   {"SUB", DosError::AccessDenied},
                                                   {"FILE.TXT\\X", DosError::PathNotFound},
                                                   {"E:\\FILE.TXT", DosError::InvalidDrive}}) {
    EXPECT_EQ(dos::Open(c.path, OpenAccess::Read).error(), c.error) << c.path;
    // The enumerators carry the DOS code numbers, so the returned error and the extended one can
    // be compared directly, case by case.
    EXPECT_EQ(LastExtendedError(), static_cast<uint16_t>(c.error)) << c.path;
  }
}

TEST_F(FileServices, HandlesRefuseTheWrongDirectionAndUnknownNumbers) {
  Touch("FILE.TXT", "x");
  dos::DosResult<Handle> reading = dos::Open("FILE.TXT", OpenAccess::Read);
  dos::DosResult<Handle> writing = dos::Open("FILE.TXT", OpenAccess::Write);
  ASSERT_TRUE(reading && writing);
  char byte = 0;
  EXPECT_EQ(dos::Write(*reading, "y", 1).error(), DosError::AccessDenied);
  EXPECT_EQ(dos::Read(*writing, &byte, 1).error(), DosError::AccessDenied);
  EXPECT_TRUE(dos::Close(*reading));
  EXPECT_TRUE(dos::Close(*writing));
  // Covers numbers below the file range, one that was valid until its close above, 20 as the first
  // past the table, and the largest 16-bit value.
  for (Handle unknown : {Handle{3}, Handle{4}, *reading, Handle{20}, Handle{0xFFFF}}) {
    EXPECT_EQ(dos::Read(unknown, &byte, 1).error(), DosError::InvalidHandle) << unknown;
    EXPECT_EQ(dos::Close(unknown).error(), DosError::InvalidHandle) << unknown;
  }
}

TEST_F(FileServices, DeleteRemovesOneFileAndRefusesTheRest) {
  Touch("GONE.TXT");
  Touch("RO.TXT");
  Touch("KEEP.TXT");
  fs::create_directory(Host("SUB"));
  // On a POSIX host, deleting needs write permission on the directory and not on the file, so the
  // refusal for RO.TXT has to come from the DOS layer itself.
  fs::permissions(Host("RO.TXT"), fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_TRUE(dos::Delete(Dos("gone.txt")));
  struct Case {
    std::string_view path;
    DosError error;
  };
  // "GONE.TXT" was deleted just above and must now be missing. "*.TXT" would match KEEP.TXT and
  // RO.TXT, but Delete takes one name and expands no pattern.
  for (const Case& c : std::initializer_list<Case>{{"RO.TXT", DosError::AccessDenied},
                                                   {"SUB", DosError::AccessDenied},
                                                   {"GONE.TXT", DosError::FileNotFound},
                                                   {"*.TXT", DosError::FileNotFound},
                                                   {"NUL", DosError::AccessDenied},
                                                   {"NOWHERE\\KEEP.TXT", DosError::PathNotFound}}) {
    EXPECT_EQ(dos::Delete(c.path).error(), c.error) << c.path;
  }
  EXPECT_EQ(ListNames(Host()), (std::vector<std::string>{"KEEP.TXT", "RO.TXT", "SUB"}));
}

TEST_F(FileServices, GetAttributesOfFilesAndDirectories) {
  Touch("FILE.TXT");
  fs::create_directory(Host("SUB"));
  EXPECT_EQ(dos::GetAttributes("file.txt").value(), dos::kAttrArchive);
  EXPECT_EQ(dos::GetAttributes("SUB").value(), dos::kAttrDirectory);
  // The current directory and the root have no name of their own to look up, yet they must answer
  // as directories like "SUB" does.
  EXPECT_EQ(dos::GetAttributes(".").value(), dos::kAttrDirectory);
  EXPECT_EQ(dos::GetAttributes("C:\\").value(), dos::kAttrDirectory);
  EXPECT_EQ(dos::GetAttributes("MISSING").error(), DosError::FileNotFound);
}

TEST_F(FileServices, DevicesAreCharacterDevices) {
  struct Case {
    std::string_view path;
    uint16_t info;
  };
  // A device name counts in whatever directory and with whatever extension it is written, so
  // "C:\\NOWHERE\\nul.txt" opens although NOWHERE does not exist. Each expected word has bit 0x80
  // set, which the word of a file in the next test lacks.
  for (const Case& c : std::initializer_list<Case>{{"NUL", 0x84},
                                                   {"C:\\NOWHERE\\nul.txt", 0x84},
                                                   {"CLOCK$", 0x88},
                                                   {"LPT1", 0x80},
                                                   {"CON", 0x83}}) {
    dos::DosResult<Handle> handle = dos::Open(c.path, OpenAccess::ReadWrite);
    ASSERT_TRUE(handle) << c.path;
    EXPECT_EQ(dos::GetDeviceInfo(*handle).value(), c.info) << c.path;
    EXPECT_TRUE(dos::Close(*handle));
  }
  dos::DosResult<Handle> nul = dos::Create("NUL", 0);
  ASSERT_TRUE(nul);
  // NUL reports all 4 bytes as written but keeps none: the read gives nothing, and a seek to 10
  // still answers position 0.
  EXPECT_EQ(dos::Write(*nul, "gone", 4).value(), 4u);
  EXPECT_EQ(ReadText(*nul, 10), "");
  EXPECT_EQ(dos::Seek(*nul, 10, SeekOrigin::Start).value(), 0u);
  EXPECT_TRUE(dos::Close(*nul));
  // Neither opening nor creating by a device name may leave a host file behind.
  EXPECT_TRUE(ListNames(Host()).empty());
}

TEST_F(FileServices, RawModeIsBookkeepingOfDevicesOnly) {
  dos::DosResult<Handle> nul = dos::Open("NUL", OpenAccess::Write);
  dos::DosResult<Handle> file = dos::Create("FILE.TXT", 0);
  ASSERT_TRUE(nul && file);
  EXPECT_TRUE(dos::SetDeviceInfo(*nul, 0x84 | dos::kInfoRawMode));
  EXPECT_EQ(dos::GetDeviceInfo(*nul).value(), 0x84 | dos::kInfoRawMode);
  // 0x0184 differs from the accepted 0x84 only in the high byte, which must be zero when setting.
  // The refusal leaves the device usable for the next call.
  EXPECT_EQ(dos::SetDeviceInfo(*nul, 0x0184).error(), DosError::InvalidData);
  EXPECT_TRUE(dos::SetDeviceInfo(*nul, 0x84));
  EXPECT_EQ(dos::GetDeviceInfo(*nul).value(), 0x84);

  // A new file carries the not-written flag until its first write clears it; the 2 that remains
  // equals the number GetCurrentDrive gives for C.
  EXPECT_EQ(dos::GetDeviceInfo(*file).value(), 0x0002 | dos::kInfoNotWritten);
  EXPECT_EQ(WriteText(*file, "x"), DosError::None);
  EXPECT_EQ(dos::GetDeviceInfo(*file).value(), 0x0002);
  EXPECT_EQ(dos::SetDeviceInfo(*file, dos::kInfoRawMode).error(), DosError::InvalidFunction);
  EXPECT_TRUE(dos::Close(*nul));
  EXPECT_TRUE(dos::Close(*file));
}

TEST_F(FileServices, CurrentDirectoryAndTrueNameTheDosWay) {
  fs::create_directory(Host("sub"));
  fs::create_directory_symlink(Host("sub"), Host("alias"));
  std::string here = Dos().substr(3);  // no drive, no leading backslash
  EXPECT_EQ(dos::GetCurrentDrive(), 2);
  // Two ways of counting drives meet here: GetCurrentDrive starts at 0 for A, so C is 2, while
  // GetCurrentDirectory keeps 0 for the current drive, so C is 3.
  EXPECT_EQ(dos::GetCurrentDirectory(0).value(), here);
  EXPECT_EQ(dos::GetCurrentDirectory(3).value(), here);
  EXPECT_EQ(dos::GetCurrentDirectory(4).error(), DosError::InvalidDrive);
  EXPECT_EQ(dos::TrueName("sub").value(), Dos("SUB"));
  EXPECT_EQ(dos::TrueName("ALIAS\\..\\ALIAS").value(), Dos("SUB"));  // one text for both
  EXPECT_EQ(dos::TrueName("C:\\").value(), "C:\\");
  EXPECT_EQ(dos::TrueName("MISSING").error(), DosError::FileNotFound);
  EXPECT_EQ(dos::TrueName("NOWHERE\\X").error(), DosError::PathNotFound);
  // Moves the host process itself, without a DOS call, and the next answer must follow; the root
  // is an empty text because the leading backslash is left out.
  fs::current_path("/");
  EXPECT_EQ(dos::GetCurrentDirectory(0).value(), "");
}

}  // namespace
