// The real DOS back-end's interrupt entries, which DOSBox never enters by itself: DOSBox raises
// no critical error and has no machine without a coprocessor. The probe enters them the way the
// processor and DOS would, and writes what the program's handlers saw:
//   - int 24h, raised by software with DOS's registers: the entry records the error and answers
//     Fail where AH allows it, else Ignore where allowed, else Abort, having written the
//     vectors the program changed back into the interrupt table; the program's handler runs
//     after the next int 21h call has returned;
//   - a division by zero: the processor's divide-error exception reaches the trap entry, which
//     calls the program's handler with the data segment in place; with the tail "S" the
//     division is made on another stack (SS the PSP's segment), as inside DOS, and the entry
//     gives the handler a stack of its own.
// Only for DOS (TRAPS.EXE); compare_services.sh checks its report line by line.
#include <string>

#include "platform/dos/directory.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/dos/process.h"
#include "runtime/dos16/runtime.h"
#include "tests/dos_services/probe_text.h"

namespace {

using probe::Hex;

void Say(const std::string& text) {
  std::string line = text + "\r\n";
  (void)dos::Write(dos::kStandardOutput, line.data(), static_cast<uint16_t>(line.size()));
}

dos::Vector saved_critical;
dos::Vector saved_divide;

dos::CriticalAction OnCritical(const dos::CriticalError& error) {
  Say("handler: type " + Hex(error.type, 2) + " code " + Hex(error.code, 2) + " attributes " +
      Hex(error.device_attributes, 4));
  return dos::CriticalAction::Fail;
}

void OnDivideError() {
  dos::SetVector(dos::kVectorDivideError, saved_divide);
  Say("divide error reached the program's handler");
  dos::Terminate(0);
}

// Sends the next divide error to OnDivideError, which puts the saved vector back.
void CatchDivideError() {
  saved_divide = dos::GetVector(dos::kVectorDivideError);
  dos::SetVector(dos::kVectorDivideError, dos::HandlerVector(OnDivideError));
}

// What DOS hands int 24h for a write to a character device: AH type, DI the error code,
// BP:SI the device header, whose attribute word is at offset 4.
struct DeviceHeader {
  uint32_t next = 0xFFFFFFFF;
  uint16_t attributes = 0x8004;
};

uint8_t RaiseLikeDos(const DeviceHeader& header, uint8_t type) {
  uint16_t ax = static_cast<uint16_t>(type << 8);
  uint16_t data_segment;
  asm volatile("movw %%ds, %0" : "=r"(data_segment));
  uint16_t offset = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&header));
  asm volatile(
      "pushl %%ebp\n\t"
      "movw %3, %%bp\n\t"
      "int $0x24\n\t"
      "popl %%ebp"
      : "+a"(ax)
      : "D"(uint16_t{0x0009}), "S"(offset), "r"(data_segment)
      : "memory", "cc");
  return static_cast<uint8_t>(ax);
}

}  // namespace

// Divides by zero with SS:SP in the PSP (its command tail is copied already); never returns.
[[noreturn]] void DivideOnAnotherStack(uint16_t psp_segment) {
  asm volatile(
      "cli\n\t"
      "movw %0, %%ss\n\t"
      "movl $0x00F0, %%esp\n\t"
      "sti\n\t"
      "xorw %%bx, %%bx\n\t"
      "movw $100, %%ax\n\t"
      "xorw %%dx, %%dx\n\t"
      "divw %%bx"
      :
      : "r"(psp_segment)
      : "eax", "ebx", "edx", "memory");
  __builtin_unreachable();
}

int main(int argc, char** argv) {
  dos::StartProcess(argc, argv, "");
  if (dos::CommandTail().find('S') != std::string_view::npos) {
    CatchDivideError();
    DivideOnAnotherStack(dos16::PspSegment());
  }
  saved_critical = dos::GetVector(dos::kVectorCriticalError);
  dos::SetVector(dos::kVectorCriticalError, dos::HandlerVector(OnCritical));
  DeviceHeader header;
  // Not a disk, during a write; what DOS allows: Fail, Ignore, all three.
  constexpr uint8_t kWriteToDevice = 0x81;
  for (uint8_t allowed : {0x08, 0x20, 0x38}) {
    uint8_t answer = RaiseLikeDos(header, kWriteToDevice | allowed);
    Say("int 24h answered " + Hex(answer, 2));
    (void)dos::GetCurrentDrive();  // the handler runs once this call has returned
    (void)dos::GetCurrentDrive();  // and only once
  }
  // Neither Fail nor Ignore: DOS would end the program, so the entry has written back what the
  // vectors it changed held before, 24h and a spare one changed for the probe. With 24h given
  // back, the next call runs no handler of the program.
  constexpr uint8_t kSpareVector = 0xF1;
  const dos::Vector spare = dos::GetVector(kSpareVector);
  dos::SetVector(kSpareVector, dos::Vector{0x12345678});
  uint8_t answer = RaiseLikeDos(header, kWriteToDevice);
  auto as_before = [](uint8_t number, dos::Vector before) {
    return dos::ReadLowMemoryDword(static_cast<uint16_t>(number * 4)) == before.address ? "yes"
                                                                                        : "no";
  };
  Say("int 24h answered " + Hex(answer, 2) + ", vectors as before: 24h " +
      as_before(dos::kVectorCriticalError, saved_critical) + ", F1h " +
      as_before(kSpareVector, spare));
  (void)dos::GetCurrentDrive();
  dos::SetVector(kSpareVector, spare);
  dos::SetVector(dos::kVectorCriticalError, saved_critical);

  CatchDivideError();
  volatile uint16_t zero = 0;
  volatile uint16_t quotient = static_cast<uint16_t>(100 / zero);
  Say("no divide error: " + Hex(quotient, 4));
  dos::SetVector(dos::kVectorDivideError, saved_divide);
  dos::Terminate(1);
}
