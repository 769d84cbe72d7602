// The machine beyond files on real DOS: the interrupt vectors and the program's entries for
// them, the interrupt controller's mask, Ctrl-Break checking, low memory, the version and the
// console character services.
#include "platform/dos/machine.h"

#include <array>

#include "platform/dos/real/far_memory.h"
#include "platform/dos/real/interrupt21.h"
#include "runtime/dos16/runtime.h"

extern "C" {
void pell_critical_entry();
void pell_trap_entry_0();
void pell_trap_entry_1();
void pell_trap_entry_2();
void pell_trap_entry_3();
extern dos::TrapHandler pell_trap_handlers[4];
extern uint16_t pell_critical_attributes;
extern uint8_t pell_critical_type;
extern uint8_t pell_critical_code;
extern uint8_t pell_critical_answer;
extern uint32_t pell_vector_count;
extern uint32_t pell_vector_numbers[];
extern uint32_t pell_vector_originals[];
void pell_restore_changed_vectors();
}

namespace dos {
namespace {

constexpr uint8_t kInterruptMaskPort = 0x21;  // the master 8259's mask register
constexpr uint8_t kOutputOnlyByte = 0xFF;     // 06h takes DL = FFh as "read a key"
constexpr uint32_t kRecordedVectors = 24;     // the room of pell_vector_numbers
constexpr uint8_t kAnswerWhatDosAllows = 0xFF;  // pell_critical_answer: let AH decide

using EntryPoint = void (*)();
constexpr std::array<EntryPoint, 4> kTrapEntries = {pell_trap_entry_0, pell_trap_entry_1,
                                                    pell_trap_entry_2, pell_trap_entry_3};

struct MachineState {
  CriticalHandler critical_handler = nullptr;
  bool version_known = false;
  DosVersion version;
};

MachineState& Machine() {
  static MachineState machine;
  return machine;
}

Vector CodeAddress(EntryPoint entry) {
  return Vector{uint32_t{dos16::CodeSegment()} << 16 |
                static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entry))};
}

}  // namespace

namespace real {

bool TakeCriticalError(CriticalError& error) {
  if (!pell_critical_pending) return false;
  error.type = pell_critical_type;
  error.code = pell_critical_code;
  error.device_attributes = pell_critical_attributes;
  pell_critical_pending = 0;
  return true;
}

CriticalHandler ProgramCriticalHandler() {
  if (GetVector(kVectorCriticalError) != CodeAddress(pell_critical_entry)) return nullptr;
  return Machine().critical_handler;
}

}  // namespace real

// 35h get vector (DOS 2.0+): AL number; ES:BX the handler. ES is the data segment again after.
Vector GetVector(uint8_t number) {
  uint16_t segment, offset;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %0\n\t"
      "popw %%es"
      : "=r"(segment), "=b"(offset)
      : "a"(static_cast<uint16_t>(0x3500 | number))
      : "cc");
  return Vector{uint32_t{segment} << 16 | offset};
}

namespace {

// The vectors the program has changed, a bit each.
std::array<uint8_t, 256 / 8>& RecordedVectors() {
  static std::array<uint8_t, 256 / 8> recorded{};
  return recorded;
}

uint8_t RecordedBit(uint8_t number) {
  return static_cast<uint8_t>(1U << (number % 8));
}

// The first time the program changes a vector, what it held before is recorded where the
// critical-error entry finds it: if DOS ends the program from there, the entry writes it back.
// A vector set once is known by its bit, so that setting it again at each interpreter call costs
// no search of the record, nor this call.
[[gnu::noinline]] void RecordOriginal(uint8_t number) {
  uint8_t& byte = RecordedVectors()[number / 8];
  byte = static_cast<uint8_t>(byte | RecordedBit(number));
  if (pell_vector_count == kRecordedVectors) return;  // the program changes 17 at most
  pell_vector_originals[pell_vector_count] = GetVector(number).address;
  pell_vector_numbers[pell_vector_count] = number;
  ++pell_vector_count;  // the entry counts once it is complete
  // Where the runtime gives up without a report, it gives these back first.
  dos16::SetAbandonHook(pell_restore_changed_vectors);
}

}  // namespace

// The vector written straight into the interrupt table at 0000:number*4, in one dword store with
// interrupts off, which is what 25h does: the program gives its vectors back and takes them
// again around every interpreter call, some thirty a call, and a DOS call costs an emulator
// far more than the store (the critical-error entry, too, writes the table directly with
// interrupts off).
void SetVector(uint8_t number, Vector vector) {
  if ((RecordedVectors()[number / 8] & RecordedBit(number)) == 0) RecordOriginal(number);
  asm volatile(
      "pushw %%es\n\t"
      "pushw $0\n\t"
      "popw %%es\n\t"
      "pushfw\n\t"
      "cli\n\t"
      "movl %0, %%es:(%%bx)\n\t"
      "popfw\n\t"
      "popw %%es"
      :
      : "r"(vector.address), "b"(static_cast<uint16_t>(number * 4))
      : "memory");
}

// Each distinct trap handler gets one of the trap entries; the entry calls it.
Vector HandlerVector(TrapHandler handler) {
  for (size_t i = 0; i < kTrapEntries.size(); ++i) {
    if (pell_trap_handlers[i] == handler || pell_trap_handlers[i] == nullptr) {
      pell_trap_handlers[i] = handler;
      return CodeAddress(kTrapEntries[i]);
    }
  }
  dos16::Abandon("Too many trap handlers");
}

Vector HandlerVector(CriticalHandler handler) {
  Machine().critical_handler = handler;
  // Before DOS 3 there is no Fail, Ignore is always allowed, and AH says nothing of either.
  constexpr uint8_t kFirstVersionWithFail = 3;
  pell_critical_answer = GetVersion().major >= kFirstVersionWithFail
                             ? kAnswerWhatDosAllows
                             : static_cast<uint8_t>(CriticalAction::Ignore);
  return CodeAddress(pell_critical_entry);
}

// DOS raises critical errors itself (int 24h, see interrupt21.cpp); a caller that has one to
// report hands it to the program's handler the same way.
CriticalAction RaiseCriticalError(const CriticalError& error) {
  if (CriticalHandler handler = real::ProgramCriticalHandler()) return handler(error);
  return CriticalAction::Fail;
}

uint8_t ReadInterruptMask() {
  uint8_t mask;
  asm volatile("inb %1, %0" : "=a"(mask) : "N"(kInterruptMaskPort));
  return mask;
}

void WriteInterruptMask(uint8_t mask) {
  asm volatile("outb %0, %1" : : "a"(mask), "N"(kInterruptMaskPort));
}

// 3300h get Ctrl-Break checking (DOS 2.0+): DL 0 off, 1 on.
bool GetBreakChecking() {
  real::Registers r;
  r.ax = 0x3300;
  real::Call(r);
  return (r.dx & 0xFF) != 0;
}

// 3301h set Ctrl-Break checking (DOS 2.0+): DL 0 off, 1 on.
void SetBreakChecking(bool on) {
  real::Registers r;
  r.ax = 0x3301;
  r.dx = on ? 1 : 0;
  real::Call(r);
}

uint32_t ReadLowMemoryDword(uint16_t offset) {
  uint32_t value = 0;
  real::CopyFromFar(&value, 0, offset, sizeof value);
  return value;
}

void WriteLowMemoryDword(uint16_t offset, uint32_t value) {
  pell_far_copy(0, offset, dos16::DataSegment(), real::NearOffset(&value), sizeof value);
}

// 30h version (DOS 2.0+; DOS 1 leaves AL 0): AL major, AH minor.
DosVersion GetVersion() {
  MachineState& machine = Machine();
  if (!machine.version_known) {
    real::Registers r;
    r.ax = 0x3000;
    real::Call(r);
    machine.version.major = static_cast<uint8_t>(r.ax);
    machine.version.minor = static_cast<uint8_t>(r.ax >> 8);
    machine.version_known = true;
  }
  return machine.version;
}

// 06h direct console output (DOS 1.0+): DL the byte, no Ctrl-Break check. DL = FFh would read
// a key instead, so that byte goes through 02h display output.
void DirectConsoleOutput(uint8_t byte) {
  real::Registers r;
  r.ax = byte == kOutputOnlyByte ? 0x0200 : 0x0600;
  r.dx = byte;
  real::Call(r);
}

// 0C07h flush the keyboard buffer, then 07h read a key without echo (DOS 1.0+): AL the key.
uint8_t FlushAndReadKey() {
  real::Registers r;
  r.ax = 0x0C07;
  real::Call(r);
  return static_cast<uint8_t>(r.ax);
}

}  // namespace dos
