// The machine's bookkeeping as a program observes it: vectors taken over and given back, the
// critical-error interrupt, the divide-error trap, Ctrl-Break, low memory, version, console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/dos/host/process_host.h"
#include "platform/dos/machine.h"
#include "platform/dos/scripted/script.h"

namespace {

using dos::CriticalAction;
using dos::CriticalError;
using dos::Vector;

// Script and machine state belong to the whole process, so both are reset before and after each
// test; otherwise a vector or a rule left by one test would change the answers in the next.
class Machine : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::script::Reset();
    dos::host::ResetMachine();
  }
  void TearDown() override {
    // The break-flag tests change what SIGINT does in this process, so the default action is put
    // back for whatever runs afterwards.
    std::signal(SIGINT, SIG_DFL);
    dos::host::ResetMachine();
    dos::script::Reset();
  }
};
using MachineDeathTest = Machine;

// Only the addresses of these two matter; the bodies have nothing to do.
void DivideHandler() {}
void OverflowHandler() {}

// A handler is a plain function and can carry no state, so what it was given leaves through this
// global. The fixture does not clear it; read it only after a call that entered AnswerRetry.
CriticalError g_seen;
CriticalAction AnswerRetry(const CriticalError& error) {
  g_seen = error;
  return CriticalAction::Retry;
}
CriticalAction AnswerIgnore(const CriticalError&) { return CriticalAction::Ignore; }

TEST_F(Machine, VectorsTakenOverAreGivenBackExactly) {
  std::set<uint32_t> originals;
  for (int number = 0; number < 256; ++number) {
    originals.insert(dos::GetVector(static_cast<uint8_t>(number)).address);
  }
  EXPECT_EQ(originals.size(), 256u);  // every slot distinct: a swapped restore shows

  Vector saved_divide = dos::GetVector(dos::kVectorDivideError);
  Vector saved_spare = dos::GetVector(dos::kVectorSpareTimer);
  dos::SetVector(dos::kVectorDivideError, dos::HandlerVector(DivideHandler));
  // A vector read from one slot can be stored in another unchanged, the way a program chains or
  // borrows a handler.
  dos::SetVector(dos::kVectorSpareTimer, dos::GetVector(dos::kVectorTimer));
  EXPECT_NE(dos::GetVector(dos::kVectorDivideError), saved_divide);
  EXPECT_EQ(dos::GetVector(dos::kVectorSpareTimer), dos::GetVector(dos::kVectorTimer));

  dos::SetVector(dos::kVectorDivideError, saved_divide);
  dos::SetVector(dos::kVectorSpareTimer, saved_spare);
  EXPECT_EQ(dos::GetVector(dos::kVectorDivideError), saved_divide);
  EXPECT_EQ(dos::GetVector(dos::kVectorSpareTimer), saved_spare);
}

TEST_F(Machine, EachHandlerHasOneAddressOfItsOwn) {
  Vector divide = dos::HandlerVector(DivideHandler);
  Vector overflow = dos::HandlerVector(OverflowHandler);
  Vector critical = dos::HandlerVector(AnswerRetry);
  // Asking twice for the same function must give the same address, or a program could not
  // recognise its own handler in a slot.
  EXPECT_EQ(dos::HandlerVector(DivideHandler), divide);
  EXPECT_EQ(dos::HandlerVector(AnswerRetry), critical);
  EXPECT_NE(divide, overflow);
  EXPECT_NE(divide, critical);
  EXPECT_NE(overflow, critical);
  // No handler's address may coincide with one that a slot holds from the start, or a slot would
  // look taken over when it is not.
  for (int number = 0; number < 256; ++number) {
    EXPECT_NE(dos::GetVector(static_cast<uint8_t>(number)), divide) << number;
  }
}

TEST_F(Machine, CriticalErrorEntersTheHandlerInVector24) {
  CriticalError error{dos::kCriticalNotDisk | 0x01, 0x02, 0x8000};
  EXPECT_EQ(dos::RaiseCriticalError(error), CriticalAction::Fail);  // DOS's own handler

  Vector saved = dos::GetVector(dos::kVectorCriticalError);
  dos::SetVector(dos::kVectorCriticalError, dos::HandlerVector(AnswerRetry));
  EXPECT_EQ(dos::RaiseCriticalError(error), CriticalAction::Retry);
  // All three fields are compared, since the handler must receive the error exactly as it was
  // raised.
  EXPECT_EQ(g_seen.type, error.type);
  EXPECT_EQ(g_seen.code, error.code);
  EXPECT_EQ(g_seen.device_attributes, error.device_attributes);

  // A trap handler's address in 24h is not a critical-error handler.
  dos::SetVector(dos::kVectorCriticalError, dos::HandlerVector(DivideHandler));
  // DivideHandler takes no CriticalError, so its address cannot be entered from here; the answer
  // falls back to Fail, as with no program handler.
  EXPECT_EQ(dos::RaiseCriticalError(error), CriticalAction::Fail);

  dos::SetVector(dos::kVectorCriticalError, saved);
  EXPECT_EQ(dos::RaiseCriticalError(error), CriticalAction::Fail);
}

TEST_F(Machine, ScriptedCriticalErrorReachesTheProgramsHandler) {
  dos::SetVector(dos::kVectorCriticalError, dos::HandlerVector(AnswerIgnore));
  dos::script::Answer answer;
  // The scripted error goes through vector 24h like a raised one, so the program's answer decides
  // the result of Apply.
  answer.critical = CriticalError{0, 0x02, 0};
  EXPECT_EQ(dos::script::Apply(answer), dos::DosError::None);  // the handler said Ignore
}

TEST_F(Machine, LowMemoryHoldsLittleEndianDwordsOverTheVectorTable) {
  // Stored from 0512h upwards as 44 33 22 11. The read one byte further on takes 33 22 11 00,
  // which is 00112233h.
  dos::WriteLowMemoryDword(0x0512, 0x11223344);
  EXPECT_EQ(dos::ReadLowMemoryDword(0x0512), 0x11223344u);
  EXPECT_EQ(dos::ReadLowMemoryDword(0x0513), 0x00112233u);  // the byte after it is still 0

  // Segment 0000h begins with the vector table: four bytes per vector, offset first.
  EXPECT_EQ(dos::ReadLowMemoryDword(dos::kVectorUserTick * 4),
            dos::GetVector(dos::kVectorUserTick).address);
  // The table and the vector calls share one store: a dword written here shows up in GetVector,
  // with 5678h as the offset and 1234h as the segment.
  dos::WriteLowMemoryDword(dos::kVectorUserTick * 4, 0x12345678);
  EXPECT_EQ(dos::GetVector(dos::kVectorUserTick).address, 0x12345678u);
}

TEST_F(Machine, MaskBreakFlagAndVersionStartAsDosLeavesThem) {
  EXPECT_EQ(dos::ReadInterruptMask() & dos::kTimerIrqBit, 0);  // the timer runs
  // A set bit holds the interrupt back. Reading first and adding the one bit keeps the other bits
  // of the mask as they were.
  dos::WriteInterruptMask(dos::ReadInterruptMask() | dos::kTimerIrqBit);
  EXPECT_NE(dos::ReadInterruptMask() & dos::kTimerIrqBit, 0);

  EXPECT_FALSE(dos::GetBreakChecking());
  dos::SetBreakChecking(true);
  EXPECT_TRUE(dos::GetBreakChecking());

  EXPECT_EQ(dos::GetVersion().major, 5);
  EXPECT_EQ(dos::GetVersion().minor, 0);
  dos::script::SetVersion({2, 10});
  EXPECT_EQ(dos::GetVersion().major, 2);
  EXPECT_EQ(dos::GetVersion().minor, 10);
}

TEST_F(Machine, DirectConsoleOutputWritesToStandardOutput) {
  std::string captured;
  dos::script::CaptureStandardOutput(&captured);
  // Includes a zero byte and FFh to show that bytes pass through untranslated and that nothing
  // stops at a terminator.
  for (uint8_t byte : {'O', 'K', '\r', '\n', '\0', '\xFF'}) dos::DirectConsoleOutput(byte);
  // The script was given a pointer to a local string, so the capture has to end before the test
  // returns.
  dos::script::CaptureStandardOutput(nullptr);
  // The length 6 is needed because the text contains a zero byte; without it the expected string
  // would end after "OK\r\n".
  EXPECT_EQ(captured, std::string("OK\r\n\0\xFF", 6));
}

// Runs inside a signal handler, where stdio and exit are not allowed, hence write and _exit. It
// writes to standard error, where the death tests look for the text, and 11 tells this ending from
// an ordinary exit.
void WriteMarkerAndEnd() {
  constexpr char kMarker[] = "divide error handler\n";
  (void)!write(2, kMarker, sizeof kMarker - 1);
  _exit(11);
}

TEST_F(MachineDeathTest, DivideFaultEntersTheHandlerInVector00) {
  // The block runs in a child process, so the fault ends only that one. Its exit(0) is reached
  // only when the handler was not entered, and then fails the expected code 11.
  EXPECT_EXIT(
      {
        dos::host::InstallSignalHandling();
        dos::SetVector(dos::kVectorDivideError, dos::HandlerVector(WriteMarkerAndEnd));
        std::raise(SIGFPE);
        std::exit(0);
      },
      ::testing::ExitedWithCode(11), "divide error handler");
}

// In a process of its own: this layer catches no SIGFPE until the program's first trap handler
// gets an address, and that alone is enough for a divide fault to reach it.
TEST_F(MachineDeathTest, DivideFaultIsCaughtFromTheFirstProgramHandlerOn) {
  // This style starts the test program anew for the child instead of only forking, so signal
  // handlers set by earlier tests are not inherited. Exit code 20 then means SIGFPE was caught too
  // early, 21 that setting the vector did not start the catching.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (dos::host::CatchesSignal(SIGFPE)) std::exit(20);
        dos::SetVector(dos::kVectorDivideError, dos::HandlerVector(WriteMarkerAndEnd));
        if (!dos::host::CatchesSignal(SIGFPE)) std::exit(21);
        std::raise(SIGFPE);
        std::exit(0);
      },
      ::testing::ExitedWithCode(11), "divide error handler");
}

// The program has a handler, but in the overflow slot and not in 00h. The fault must not stray
// into it, and the process dies of SIGFPE itself.
TEST_F(MachineDeathTest, DivideFaultWithoutAProgramHandlerEndsTheProcess) {
  EXPECT_EXIT(
      {
        dos::host::InstallSignalHandling();
        dos::SetVector(dos::kVectorOverflow, dos::HandlerVector(WriteMarkerAndEnd));
        std::raise(SIGFPE);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGFPE), "");
}

TEST_F(MachineDeathTest, CtrlCIsIgnoredOnlyWhileCheckingIsOff) {
  // With checking off the raised signal is ignored, so raise returns and the child reaches
  // exit(3).
  EXPECT_EXIT(
      {
        dos::SetBreakChecking(false);
        std::raise(SIGINT);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  // Switches off first, so that switching on has to undo the ignoring and not merely leave the
  // default in place.
  EXPECT_EXIT(
      {
        dos::SetBreakChecking(false);
        dos::SetBreakChecking(true);
        std::raise(SIGINT);
        std::exit(3);
      },
      ::testing::KilledBySignal(SIGINT), "");
}

// The flag is given back and taken again around every command; each change reaches SIGINT, and
// after a reset the next setting does so even when it is the same as before.
TEST_F(Machine, EveryChangeOfTheBreakFlagReachesSigint) {
  // A null new action makes sigaction report the current one without changing it.
  auto sigint_ignored = [] {
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    return now.sa_handler == SIG_IGN;
  };
  // Repeats each value and crosses in both directions, so a setting that changes nothing is
  // checked as well as a real change.
  for (bool on : {false, false, true, true, false}) {
    dos::SetBreakChecking(on);
    EXPECT_EQ(sigint_ignored(), !on);
    EXPECT_EQ(dos::GetBreakChecking(), on);
  }
  // The loop ended with the flag off. SIGINT is now changed without the flag knowing, so setting
  // off again would do nothing if the reset kept a memory of the last value.
  std::signal(SIGINT, SIG_DFL);
  dos::host::ResetMachine();
  dos::SetBreakChecking(false);
  EXPECT_TRUE(sigint_ignored());
}

}  // namespace
