// Host errors as DOS answers: the one errno table and what it records for 59h.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/dos/extended_error.h"
#include "platform/dos/host/file_host.h"
#include "platform/dos/host/host.h"

namespace {

using dos::DosError;
using dos::host::ErrorForErrno;

// The table folds many host errors into few DOS ones. The flag missing_on_the_way is set in one
// row only, where it splits ENOENT: false gives FileNotFound, true gives PathNotFound. EINVAL,
// EOVERFLOW and even 0, which is no error at all on the host, come out as GeneralFailure.
TEST(ErrorForErrno, TranslatesEveryHostErrorOneWay) {
  struct Case {
    int error_number;
    bool missing_on_the_way;
    DosError error;
  };
  for (const Case& c : std::initializer_list<Case>{{ENOENT, false, DosError::FileNotFound},
                                                   {ENOENT, true, DosError::PathNotFound},
                                                   {ENOTDIR, false, DosError::PathNotFound},
                                                   {ENAMETOOLONG, false, DosError::PathNotFound},
                                                   {ELOOP, false, DosError::PathNotFound},
                                                   {EACCES, false, DosError::AccessDenied},
                                                   {EPERM, false, DosError::AccessDenied},
                                                   {EISDIR, false, DosError::AccessDenied},
                                                   {EEXIST, false, DosError::FileExists},
                                                   {EBUSY, false, DosError::AccessDenied},
                                                   {ETXTBSY, false, DosError::AccessDenied},
                                                   {EMFILE, false, DosError::TooManyOpenFiles},
                                                   {ENFILE, false, DosError::TooManyOpenFiles},
                                                   {EBADF, false, DosError::InvalidHandle},
                                                   {ENOMEM, false, DosError::NotEnoughMemory},
                                                   {E2BIG, false, DosError::BadEnvironment},
                                                   {ENOEXEC, false, DosError::BadFormat},
                                                   {EINVAL, false, DosError::GeneralFailure},
                                                   {EOVERFLOW, false, DosError::GeneralFailure},
                                                   {0, false, DosError::GeneralFailure}}) {
    EXPECT_EQ(ErrorForErrno(c.error_number, c.missing_on_the_way), c.error) << c.error_number;
  }
}

// The returned error is AccessDenied in all three cases, so a caller can tell a busy file from a
// refused one only by the extended code: 0x20 against 5. EACCES comes last on purpose of order: a
// 0x20 left over from the calls before it would fail the final check.
TEST(FailFromHost, RecordsABusyFileAsASharingViolation) {
  EXPECT_EQ(dos::host::FailFromErrno(EBUSY), DosError::AccessDenied);
  EXPECT_EQ(dos::GetExtendedError().code, 0x20);
  EXPECT_EQ(dos::host::FailFromErrno(ETXTBSY), DosError::AccessDenied);
  EXPECT_EQ(dos::GetExtendedError().code, 0x20);
  EXPECT_EQ(dos::host::FailFromErrno(EACCES), DosError::AccessDenied);
  EXPECT_EQ(dos::GetExtendedError().code, 5);
}

// No handler is installed here, so the result rests on the vector still being the one DOS starts
// with; a test that sets its own must restore it.
TEST(FailFromHost, SendsCriticalConditionsToDosOwnHandlerWhichFails) {
  // These errnos have no row in the table test above, because they are put to the critical error
  // handler first. Its Fail answer is what turns each of them into FailOnInt24 with extended code
  // 0x53, whichever condition it was.
  for (int error_number : {EROFS, ENOMEDIUM, EMEDIUMTYPE, EIO}) {
    EXPECT_EQ(dos::host::FailFromErrno(error_number), DosError::FailOnInt24) << error_number;
    EXPECT_EQ(dos::GetExtendedError().code, 0x53) << error_number;
  }
}

}  // namespace
