// The scripted DOS in front of the host's handle functions: its rules answer first, faked
// standard-handle information and captured standard output stand in for the host's, and a
// refused close still releases the handle.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/dos/devices.h"
#include "platform/dos/extended_error.h"
#include "platform/dos/files.h"
#include "platform/dos/scripted/script.h"
#include "support/host_directory.h"

namespace {

using dos::DosError;
using dos::Handle;
using dos::OpenAccess;
using ScriptedFiles = testing_support::InHostDirectory;

// Folds both outcomes of a write into one code: a failed call gives its own error, a successful
// but short one gives WriteFault. The count is 16 bits wide, so a text must stay below 65536
// bytes.
DosError WriteText(Handle handle, std::string_view text) {
  auto count = static_cast<uint16_t>(text.size());
  dos::DosResult<uint16_t> written = dos::Write(handle, text.data(), count);
  return !written                   ? written.error()
         : written.value() == count ? DosError::None
                                    : DosError::WriteFault;
}

uint16_t LastExtendedError() {
  return dos::GetExtendedError().code;
}

TEST_F(ScriptedFiles, StandardHandlesAskTheScriptFirst) {
  // Bit 7 is clear in 0x0002, which marks a file, so setting device information is refused.
  dos::script::SetStandardHandleInfo(dos::kStandardOutput, 0x0002);
  EXPECT_EQ(dos::GetDeviceInfo(dos::kStandardOutput).value(), 0x0002);
  EXPECT_EQ(dos::SetDeviceInfo(dos::kStandardOutput, 0x20).error(), DosError::InvalidFunction);
  // With bit 7 set the handle is a device and the set is accepted; the read then gives 0x83 | 0x20
  // = 0xA3.
  dos::script::SetStandardHandleInfo(dos::kStandardOutput, 0x83);
  EXPECT_TRUE(dos::SetDeviceInfo(dos::kStandardOutput, 0x20));
  EXPECT_EQ(dos::GetDeviceInfo(dos::kStandardOutput).value(), 0x83 | 0x20);
  EXPECT_TRUE(dos::SetDeviceInfo(dos::kStandardOutput, 0));
}

TEST_F(ScriptedFiles, CapturedStandardOutputTakesTheWrites) {
  std::string captured;
  dos::script::CaptureStandardOutput(&captured);
  EXPECT_EQ(WriteText(dos::kStandardOutput, "C:\\>"), DosError::None);
  EXPECT_EQ(WriteText(dos::kStandardOutput, "\r\n"), DosError::None);
  // The capture must end here: the fixture's TearDown resets the script only after this local
  // string is gone.
  dos::script::CaptureStandardOutput(nullptr);
  EXPECT_EQ(captured, "C:\\>\r\n");
}

TEST_F(ScriptedFiles, AScriptedRuleAnswersInsteadOfTheHost) {
  Touch("LOCKED.TXT");
  dos::script::Rule rule;
  rule.service = dos::script::Service::Open;
  // The rule's lower-case text matches LOCKED.TXT, so case does not count.
  rule.path_contains = "locked";
  // Only the second matching open is refused; the first and third reach the file that Touch made.
  rule.occurrence = 2;
  rule.answer.error = DosError::AccessDenied;
  rule.answer.extended = 0x20;
  dos::script::AddRule(rule);

  dos::DosResult<Handle> first = dos::Open("LOCKED.TXT", OpenAccess::Read);
  ASSERT_TRUE(first);
  EXPECT_TRUE(dos::Close(*first));
  EXPECT_EQ(dos::Open("LOCKED.TXT", OpenAccess::Read).error(), DosError::AccessDenied);
  EXPECT_EQ(LastExtendedError(), 0x20);  // a sharing violation
  dos::DosResult<Handle> third = dos::Open("LOCKED.TXT", OpenAccess::Read);
  ASSERT_TRUE(third);
  EXPECT_TRUE(dos::Close(*third));
}

TEST_F(ScriptedFiles, CloseReleasesTheHandleEvenWhenRefused) {
  // The rule's text form names a service and an error number; 5 comes back as AccessDenied.
  ASSERT_TRUE(dos::script::LoadRules("close=5"));
  dos::DosResult<Handle> handle = dos::Create("FILE.TXT", 0);
  ASSERT_TRUE(handle);
  EXPECT_EQ(dos::Close(*handle).error(), DosError::AccessDenied);
  char byte = 0;
  // Read before the reset, so that the refused close alone accounts for the invalid handle.
  EXPECT_EQ(dos::Read(*handle, &byte, 1).error(), DosError::InvalidHandle);
  // Drops the close rule, without which the last Close would be refused too. Getting the same
  // handle number again shows that its slot was freed.
  dos::script::Reset();
  dos::DosResult<Handle> reused = dos::Open("FILE.TXT", OpenAccess::Read);
  ASSERT_TRUE(reused);
  EXPECT_EQ(*reused, *handle);
  EXPECT_TRUE(dos::Close(*reused));
}

}  // namespace
