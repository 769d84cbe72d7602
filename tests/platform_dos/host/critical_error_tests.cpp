// Host conditions that DOS reports through int 24h, entering the handler the program installed.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "platform/dos/extended_error.h"
#include "platform/dos/files.h"
#include "platform/dos/host/file_host.h"
#include "platform/dos/machine.h"
#include "platform/dos/scripted/script.h"
#include "support/host_directory.h"

namespace {

using dos::CriticalAction;
using dos::CriticalError;
using dos::DosError;

// The handler is a free function, so what it saw and what it shall answer live in globals. SetUp
// resets both, which keeps one test's entries and answer out of the next.
std::vector<CriticalError> g_entered;
CriticalAction g_answer = CriticalAction::Fail;

CriticalAction RecordingHandler(const CriticalError& error) {
  g_entered.push_back(error);
  return g_answer;
}

class CriticalErrors : public testing_support::InHostDirectory {
 protected:
  // The previous vector must be read before SetVector replaces it, since TearDown puts that value
  // back. Otherwise RecordingHandler would stay installed for later tests in the same process.
  void SetUp() override {
    InHostDirectory::SetUp();
    previous_ = dos::GetVector(dos::kVectorCriticalError);
    dos::SetVector(dos::kVectorCriticalError, dos::HandlerVector(RecordingHandler));
    g_entered.clear();
    g_answer = CriticalAction::Fail;
  }
  void TearDown() override {
    dos::SetVector(dos::kVectorCriticalError, previous_);
    InHostDirectory::TearDown();
  }
  dos::Vector previous_;
};

TEST_F(CriticalErrors, HostConditionsEnterTheHandlerAsDiskErrors) {
  struct Case {
    int error_number;
    bool during_write;
    uint8_t type, code;
  };
  // The type follows during_write: 0x01 for the rows that write, 0x00 for those that read. The
  // code follows the errno, so EIO while writing is expected as type 0x01, code 0x0C.
  for (const Case& c : std::initializer_list<Case>{{EROFS, true, 0x01, 0x00},
                                                   {ENOMEDIUM, false, 0x00, 0x02},
                                                   {EMEDIUMTYPE, false, 0x00, 0x07},
                                                   {EIO, true, 0x01, 0x0C}}) {
    // Emptied for each row, so that a size of 1 proves this one call entered the handler exactly
    // once.
    g_entered.clear();
    DosError error = dos::host::FailFromHost({c.error_number, false, c.during_write, false});
    EXPECT_EQ(error, DosError::FailOnInt24) << c.error_number;
    EXPECT_EQ(dos::GetExtendedError().code, 0x53) << c.error_number;
    ASSERT_EQ(g_entered.size(), 1u) << c.error_number;
    EXPECT_EQ(g_entered[0].type, c.type) << c.error_number;
    EXPECT_EQ(g_entered[0].code, c.code) << c.error_number;
    EXPECT_EQ(g_entered[0].device_attributes, 0x0000) << c.error_number;
  }
  // Only the last flag differs in kind from the rows above, and it turns the attributes from
  // 0x0000 into 0x8000. The list is not cleared first, hence back() and not index 0.
  dos::host::FailFromHost({EIO, false, false, true});
  EXPECT_EQ(g_entered.back().device_attributes, 0x8000);  // a character device's header
}

TEST_F(CriticalErrors, IgnoreLetsTheCallGoOn) {
  // With Ignore the condition no longer counts as a failure: the errno path returns None, and the
  // scripted Create carries on to the host and yields a handle that can be closed.
  g_answer = CriticalAction::Ignore;
  EXPECT_EQ(dos::host::FailFromErrno(EIO), DosError::None);
  ASSERT_TRUE(dos::script::LoadRules("create=crit=0C"));
  dos::DosResult<dos::Handle> handle = dos::Create("FILE.TXT", 0);
  ASSERT_TRUE(handle);  // the host's own answer
  EXPECT_TRUE(dos::Close(*handle));
}

TEST_F(CriticalErrors, AScriptedOneFailsTheCallWithFailOnInt24) {
  // The hexadecimal number after crit= arrives as the handler's code, and ",write" makes the type
  // 0x01, as the last two checks show for the disk reset.
  ASSERT_TRUE(dos::script::LoadRules("open=crit=02;resetdisk=crit=0C,write"));
  // The file exists, so the failure of Open can only come from the script.
  testing_support::WriteFile(Host("FILE.TXT"), "x");
  EXPECT_EQ(dos::Open("FILE.TXT", dos::OpenAccess::Read).error(), DosError::FailOnInt24);
  EXPECT_EQ(dos::GetExtendedError().code, 0x53);
  dos::ResetDisk();
  // One entry comes from Open and one from ResetDisk, in call order. ResetDisk is judged by its
  // entry alone.
  ASSERT_EQ(g_entered.size(), 2u);
  EXPECT_EQ(g_entered[0].code, 0x02);
  EXPECT_EQ(g_entered[1].code, 0x0C);
  EXPECT_EQ(g_entered[1].type, 0x01);
}

}  // namespace
