// The machine beyond files, as bookkeeping: the interrupt vector table with the program's
// handlers entered under far addresses of their own, the critical-error interrupt, the
// interrupt controller's mask, the Ctrl-Break flag, low memory, the version and the keyboard.
#include "platform/dos/machine.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <type_traits>

#include "platform/dos/files.h"
#include "platform/dos/host/process_host.h"
#include "platform/dos/host/services.h"
#include "platform/video/terminal.h"

namespace dos {
namespace {

constexpr size_t kVectorCount = 256;
constexpr uint16_t kBiosSegment = 0xF000;  // the ROM BIOS: processor and hardware interrupts
constexpr uint16_t kDosSegment = 0x0070;   // the DOS kernel: 20h and up
constexpr uint8_t kFirstDosVector = 0x20;
constexpr uint16_t kBiosFirstOffset = 0xE000;
constexpr uint16_t kDosFirstOffset = 0x0100;
constexpr uint16_t kEntrySpacing = 8;  // every original handler at an address of its own

// Where the program's handlers are entered: its code segment, one entry point each.
constexpr uint16_t kProgramCodeSegment = 0x1000;
constexpr uint16_t kHandlerFirstOffset = 0x0100;
constexpr uint16_t kHandlerSpacing = 0x10;
constexpr size_t kMaxHandlers = 64;

constexpr uint8_t kInitialInterruptMask = 0xB8;  // timer, keyboard, cascade and disk enabled

// Low memory of segment 0000h as far as a program looks: the vector table, then the BIOS and
// DOS communication areas.
constexpr uint16_t kVectorTableBytes = kVectorCount * 4;
constexpr uint16_t kLowMemoryEnd = 0x0600;

struct Machine {
  // Atomic so that the SIGFPE handler reads whole values.
  std::array<std::atomic<uint32_t>, kVectorCount> vectors;
  std::array<std::atomic<TrapHandler>, kMaxHandlers> trap_handlers{};
  std::array<CriticalHandler, kMaxHandlers> critical_handlers{};
  size_t handler_count = 0;
  uint8_t interrupt_mask = kInitialInterruptMask;
  bool break_checking = false;  // DOS starts with BREAK OFF
  // Whether SIGINT's disposition has been set to follow break_checking since the last reset.
  bool break_checking_applied = false;
  std::array<uint8_t, kLowMemoryEnd - kVectorTableBytes> communication_area{};
};

constexpr uint32_t FarAddress(uint16_t segment, uint16_t offset) {
  return uint32_t{segment} << 16 | offset;
}
constexpr uint16_t SegmentOf(uint32_t address) { return static_cast<uint16_t>(address >> 16); }
constexpr uint16_t OffsetOf(uint32_t address) { return static_cast<uint16_t>(address); }

uint32_t OriginalVector(size_t number) {
  if (number < kFirstDosVector) {
    return FarAddress(kBiosSegment, static_cast<uint16_t>(kBiosFirstOffset + number * kEntrySpacing));
  }
  return FarAddress(kDosSegment, static_cast<uint16_t>(kDosFirstOffset + number * kEntrySpacing));
}

void InitializeMachine(Machine& machine) {
  for (size_t number = 0; number < kVectorCount; ++number) {
    machine.vectors[number].store(OriginalVector(number));
  }
  for (auto& handler : machine.trap_handlers) handler.store(nullptr);
  machine.critical_handlers.fill(nullptr);
  machine.handler_count = 0;
  machine.interrupt_mask = kInitialInterruptMask;
  machine.break_checking = false;
  machine.break_checking_applied = false;
  machine.communication_area.fill(0);
}

Machine& TheMachine() {
  static Machine machine;
  static const bool initialized = (InitializeMachine(machine), true);
  (void)initialized;
  return machine;
}

// The slot of the program's handler table that a vector's address stands for, or kMaxHandlers.
size_t HandlerIndex(uint32_t address) {
  if (SegmentOf(address) != kProgramCodeSegment || OffsetOf(address) < kHandlerFirstOffset) {
    return kMaxHandlers;
  }
  uint16_t distance = OffsetOf(address) - kHandlerFirstOffset;
  if (distance % kHandlerSpacing != 0) return kMaxHandlers;
  return distance / kHandlerSpacing;
}

Vector AddressOfHandler(size_t index) {
  return Vector{FarAddress(kProgramCodeSegment,
                           static_cast<uint16_t>(kHandlerFirstOffset + index * kHandlerSpacing))};
}

// The same handler always gets the same address; a new one the next free entry point.
template <typename Handler>
Vector EnterHandler(Handler handler) {
  constexpr bool kIsTrap = std::is_same_v<Handler, TrapHandler>;
  Machine& machine = TheMachine();
  for (size_t i = 0; i < machine.handler_count; ++i) {
    if constexpr (kIsTrap) {
      if (machine.trap_handlers[i].load() == handler) return AddressOfHandler(i);
    } else {
      if (machine.critical_handlers[i] == handler) return AddressOfHandler(i);
    }
  }
  // A program has a handful of handlers; running out is a fault of the program, not of DOS.
  if (machine.handler_count == kMaxHandlers) std::abort();
  size_t index = machine.handler_count++;
  if constexpr (kIsTrap) {
    // From now on a vector can hold a handler of the program's, which a divide fault enters.
    host::InstallSignalHandling();
    machine.trap_handlers[index].store(handler);
  } else {
    machine.critical_handlers[index] = handler;
  }
  return AddressOfHandler(index);
}

uint8_t ReadLowByte(uint32_t address) {
  Machine& machine = TheMachine();
  if (address < kVectorTableBytes) {
    return static_cast<uint8_t>(machine.vectors[address / 4].load() >> (address % 4 * 8));
  }
  if (address < kLowMemoryEnd) return machine.communication_area[address - kVectorTableBytes];
  return 0;  // nothing is kept beyond the communication areas
}

void WriteLowByte(uint32_t address, uint8_t value) {
  Machine& machine = TheMachine();
  if (address < kVectorTableBytes) {
    std::atomic<uint32_t>& vector = machine.vectors[address / 4];
    uint32_t shift = address % 4 * 8;
    vector.store((vector.load() & ~(uint32_t{0xFF} << shift)) | uint32_t{value} << shift);
  } else if (address < kLowMemoryEnd) {
    machine.communication_area[address - kVectorTableBytes] = value;
  }
}

}  // namespace

namespace host {

void ResetMachine() { InitializeMachine(TheMachine()); }

TrapHandler TrapHandlerInVector(uint8_t number) {
  Machine& machine = TheMachine();
  size_t index = HandlerIndex(machine.vectors[number].load());
  return index < kMaxHandlers ? machine.trap_handlers[index].load() : nullptr;
}

}  // namespace host

Vector GetVector(uint8_t number) { return Vector{TheMachine().vectors[number].load()}; }

void SetVector(uint8_t number, Vector vector) { TheMachine().vectors[number].store(vector.address); }

Vector HandlerVector(TrapHandler handler) { return EnterHandler(handler); }

Vector HandlerVector(CriticalHandler handler) { return EnterHandler(handler); }

CriticalAction RaiseCriticalError(const CriticalError& error) {
  Machine& machine = TheMachine();
  size_t index = HandlerIndex(machine.vectors[kVectorCriticalError].load());
  if (index < kMaxHandlers && machine.critical_handlers[index] != nullptr) {
    return machine.critical_handlers[index](error);
  }
  // DOS's own handler would ask abort, retry or ignore; with no one to ask, the call fails.
  return CriticalAction::Fail;
}

uint8_t ReadInterruptMask() { return TheMachine().interrupt_mask; }

void WriteInterruptMask(uint8_t mask) { TheMachine().interrupt_mask = mask; }

bool GetBreakChecking() { return TheMachine().break_checking; }

void SetBreakChecking(bool on) {
  Machine& machine = TheMachine();
  // The program gives the flag back and takes it again around every command it runs; a flag
  // that stays as it is needs no system call.
  if (machine.break_checking_applied && machine.break_checking == on) return;
  machine.break_checking = on;
  machine.break_checking_applied = true;
  host::ApplyBreakChecking(on);
}

uint32_t ReadLowMemoryDword(uint16_t offset) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < 4; ++i) value |= uint32_t{ReadLowByte(uint32_t{offset} + i)} << (i * 8);
  return value;
}

void WriteLowMemoryDword(uint16_t offset, uint32_t value) {
  for (uint32_t i = 0; i < 4; ++i) {
    WriteLowByte(uint32_t{offset} + i, static_cast<uint8_t>(value >> (i * 8)));
  }
}

DosVersion host::GetVersion() {
  return DosVersion{};
}

void DirectConsoleOutput(uint8_t byte) {
  // 06h reports nothing back: a byte that cannot be written is lost, as on DOS.
  (void)Write(kStandardOutput, &byte, 1);
}

uint8_t FlushAndReadKey() { return video::FlushAndReadKey(); }

}  // namespace dos
