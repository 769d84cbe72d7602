// The program's own process on real DOS: the PSP's command tail and environment, the filename
// parser, EXEC and the end.
#include "platform/dos/process.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/dos/code_address.h"
#include "platform/dos/delete_handover.h"
#include "platform/dos/environment.h"
#include "platform/dos/environment_block.h"
#include "platform/dos/exec.h"
#include "platform/dos/real/far_memory.h"
#include "platform/dos/real/interrupt21.h"
#include "platform/dos/signal_end.h"
#include "runtime/dos16/runtime.h"

// exec.S takes its arguments on the stack.
extern "C" [[gnu::regparm(0)]] uint32_t pell_exec(const char* program, void* parameter_block);

namespace dos {
namespace {

constexpr uint16_t kTailOffset = 0x80;  // PSP: count byte, then the tail
constexpr uint16_t kTailBytes = 128;
constexpr uint16_t kEnvironmentSegmentOffset = 0x2C;
constexpr uint16_t kLongestEnvironment = 0x8000;  // DOS never makes one longer than 32 KiB
constexpr char kTailEnd = '\r';
constexpr size_t kFcbBytes = 37;  // an unopened FCB with its record fields
constexpr uint32_t kCarryBit = 0x10000;

struct ProcessState {
  std::string tail = std::string(1, kTailEnd);
  // Copied when first asked for: the programs that only look up an entry never hold it.
  std::optional<std::string> environment;
};

ProcessState& Process() {
  static ProcessState process;
  return process;
}

void CopyFromFar(void* to, uint16_t segment, uint16_t offset, uint16_t count) {
  pell_far_copy(dos16::DataSegment(), real::NearOffset(to), segment, offset, count);
}

std::string ReadCommandTail() {
  char psp_tail[kTailBytes];
  CopyFromFar(psp_tail, dos16::PspSegment(), kTailOffset, kTailBytes);
  size_t count = static_cast<uint8_t>(psp_tail[0]);
  if (count > kTailBytes - 2) count = kTailBytes - 2;
  std::string tail(psp_tail + 1, count);
  tail += kTailEnd;
  return tail;
}

// The bytes of the block up to and with the empty entry that ends it (a NUL right after a NUL,
// or at the very start), read a piece at a time; kLongestEnvironment when there is none.
uint16_t EnvironmentLength(uint16_t segment) {
  constexpr uint16_t kPiece = 256;
  char piece[kPiece];
  bool previous_nul = true;
  for (uint16_t offset = 0; offset < kLongestEnvironment; offset += kPiece) {
    CopyFromFar(piece, segment, offset, kPiece);
    for (uint16_t i = 0; i < kPiece; ++i) {
      bool nul = piece[i] == '\0';
      if (nul && previous_nul) return static_cast<uint16_t>(offset + i + 1);
      previous_nul = nul;
    }
  }
  return kLongestEnvironment;
}

// The block, copied into a string of its own length at once: grown piece by piece, the string
// would need its old room and the new one together, twice a large block, in the near heap.
uint16_t EnvironmentSegment() {
  uint16_t segment = 0;
  CopyFromFar(&segment, dos16::PspSegment(), kEnvironmentSegmentOffset, sizeof segment);
  return segment;
}

std::string ReadEnvironment() {
  uint16_t segment = EnvironmentSegment();
  if (segment == 0) return std::string(2, '\0');
  uint16_t length = EnvironmentLength(segment);
  std::string block(length, '\0');
  CopyFromFar(block.data(), segment, 0, length);
  if (length == 1) block += '\0';  // an empty environment: one NUL, and the end
  // No empty entry within the longest block DOS makes: ended here.
  if (length == kLongestEnvironment && (block[length - 2] != '\0' || block[length - 1] != '\0')) {
    block += std::string(2, '\0');
  }
  return block;
}

// The 4B00h parameter block: the environment and three far pointers into the data segment.
struct [[gnu::packed]] ExecBlock {
  uint16_t environment_segment;
  uint16_t tail_offset;
  uint16_t tail_segment;
  uint16_t fcb1_offset;
  uint16_t fcb1_segment;
  uint16_t fcb2_offset;
  uint16_t fcb2_segment;
};

void FillFcb(const Fcb& fcb, uint8_t (&bytes)[kFcbBytes]) {
  for (uint8_t& byte : bytes) byte = 0;
  bytes[0] = fcb.drive;
  for (size_t i = 0; i < fcb.name.size(); ++i) bytes[1 + i] = static_cast<uint8_t>(fcb.name[i]);
}

}  // namespace

// DOS has set the process up already; the PSP's tail and the environment block are copied
// into the data segment, where the system reads them. No COMSPEC is added on DOS.
void StartProcess(int, char**, std::string_view) {
  Process().tail = ReadCommandTail();
}

// DOS runs the interpreter as the only other program: nothing can come between the look and
// the delete.
DosResult<void> PinNextDelete(std::string_view) {
  return {};
}

// DOS ends no program by a signal.
void RemoveWhenEndedBySignal(std::string_view) {}
void ForgetRemovalAtSignal(std::string_view) {}

std::string_view CommandTail() {
  return Process().tail;
}

std::string_view EnvironmentBlock() {
  if (!Process().environment) Process().environment = ReadEnvironment();
  return *Process().environment;
}

// Entry by entry in the block itself: the start of each is compared, the rest skipped a piece
// at a time, and only the entry found is copied.
std::optional<std::string> EnvironmentEntry(std::string_view start) {
  if (Process().environment) {
    std::optional<std::string_view> entry = FindEnvironmentEntry(
        *Process().environment, [start](std::string_view each) { return each.starts_with(start); });
    if (!entry) return std::nullopt;
    return std::string(*entry);
  }
  const uint16_t segment = EnvironmentSegment();
  if (segment == 0) return std::nullopt;
  const uint16_t length = EnvironmentLength(segment);
  constexpr uint16_t kPiece = 64;
  char piece[kPiece];
  for (uint16_t offset = 0; offset < length;) {
    CopyFromFar(piece, segment, offset, 1);
    if (piece[0] == '\0') return std::nullopt;  // the empty entry: the end
    uint16_t end = offset;
    for (bool found_end = false; !found_end && end < length;) {
      const uint16_t count = std::min<uint16_t>(kPiece, static_cast<uint16_t>(length - end));
      CopyFromFar(piece, segment, end, count);
      const char* nul = static_cast<const char*>(std::memchr(piece, '\0', count));
      found_end = nul != nullptr;
      end = static_cast<uint16_t>(end + (found_end ? nul - piece : count));
    }
    if (static_cast<size_t>(end - offset) >= start.size()) {
      std::string head(start.size(), '\0');
      CopyFromFar(head.data(), segment, offset, static_cast<uint16_t>(head.size()));
      if (head == start) {
        std::string entry(end - offset, '\0');
        CopyFromFar(entry.data(), segment, offset, static_cast<uint16_t>(entry.size()));
        return entry;
      }
    }
    offset = static_cast<uint16_t>(end + 1);
  }
  return std::nullopt;
}

size_t EnvironmentLength() {
  if (Process().environment) return Process().environment->size();
  const uint16_t segment = EnvironmentSegment();
  // As ReadEnvironment makes the block: an empty one, or one without its end, is given its NULs.
  if (segment == 0) return 2;
  const uint16_t length = EnvironmentLength(segment);
  return length == 1 ? 2 : length;
}

// 29h parse filename (DOS 1.0+): AL 01h (leading separators are skipped), DS:SI the text,
// ES:DI the FCB; SI afterwards the first byte not used.
size_t ParseFilename(std::string_view text, Fcb& fcb) {
  std::string line(text);
  line += kTailEnd;
  uint8_t bytes[kFcbBytes] = {};
  real::Registers r;
  r.ax = 0x2901;
  r.si = real::Offset(line.data());
  r.di = real::Offset(bytes);
  real::Call(r);
  fcb = Fcb{};
  fcb.drive = bytes[0];
  for (size_t i = 0; i < fcb.name.size(); ++i) fcb.name[i] = static_cast<char>(bytes[1 + i]);
  size_t used = static_cast<uint16_t>(r.si - real::Offset(line.data()));
  return used < text.size() ? used : text.size();
}

// 4B00h load and execute (DOS 2.0+): DS:DX the program, ES:BX the parameter block. See exec.S.
DosResult<void> Exec(std::string_view program, const ExecParameters& parameters) {
  std::string name = real::Asciiz(program);
  std::string tail(parameters.command_tail);
  uint8_t fcb1[kFcbBytes];
  uint8_t fcb2[kFcbBytes];
  FillFcb(parameters.fcb1, fcb1);
  FillFcb(parameters.fcb2, fcb2);
  uint16_t data = dos16::DataSegment();
  ExecBlock block{parameters.environment_segment,
                  real::Offset(tail.data()),
                  data,
                  real::Offset(fcb1),
                  data,
                  real::Offset(fcb2),
                  data};
  uint32_t answer = pell_exec(name.data(), &block);
  if ((answer & kCarryBit) == 0) return {};
  real::Registers failed;
  failed.ax = static_cast<uint16_t>(answer);
  return real::ErrorOf(failed);
}

// The code segment is CS; a near return address is the offset in it.
std::optional<CodeAddress> CodeAddressOf(const void* return_address) {
  return CodeAddress{dos16::CodeSegment(),
                     static_cast<uint16_t>(reinterpret_cast<uintptr_t>(return_address))};
}

namespace {

// Where the marker call pushed its return address, and the return address of the step's own
// call seen there since (0: none yet).
struct StepWatch {
  const uint32_t* marker_slot = nullptr;
  uint16_t step_return = 0;
};
StepWatch& Watch() {
  static StepWatch watch;
  return watch;
}

// The arguments a call pushes lie where the marker's return address was; the step's return
// address lies below them.
constexpr int kPushedArgumentWords = 8;
constexpr uint8_t kOperandSize = 0x66;
constexpr uint8_t kCallRelative = 0xE8;
constexpr uint8_t kCallIndirect = 0xFF;
constexpr uint8_t kCallRegisterMask = 0xF8;
constexpr uint8_t kCallRegister = 0xD0;
constexpr uint16_t kCallRelativeBytes = 6;
constexpr uint16_t kCallRegisterBytes = 3;

uint8_t CodeByte(uint16_t offset) {
  uint8_t byte;
  asm volatile("movb %%cs:(%%bx), %0" : "=q"(byte) : "b"(offset));
  return byte;
}

// Whether `word` is a return address of the program: a near call's (`calll` with a 32-bit
// displacement or through a register) ends just before it.
bool IsReturnAddress(uint32_t word) {
  if (word > UINT16_MAX) return false;
  auto offset = static_cast<uint16_t>(word);
  if (offset >= kCallRelativeBytes && CodeByte(offset - kCallRelativeBytes) == kOperandSize &&
      CodeByte(offset - kCallRelativeBytes + 1) == kCallRelative) {
    return true;
  }
  return offset >= kCallRegisterBytes && CodeByte(offset - kCallRegisterBytes) == kOperandSize &&
         CodeByte(offset - kCallRegisterBytes + 1) == kCallIndirect &&
         (CodeByte(offset - 1) & kCallRegisterMask) == kCallRegister;
}

}  // namespace

// The marker's frame holds the saved frame pointer, then the marker's return address.
void WatchStepCall(const void* marker_frame) {
  Watch() = StepWatch{static_cast<const uint32_t*>(marker_frame) + 1, 0};
}

std::optional<CodeAddress> StepCallAddress() {
  if (Watch().step_return == 0) return std::nullopt;
  return CodeAddress{dos16::CodeSegment(), Watch().step_return};
}

namespace real {

// Only while the step function's call is under way, that is while the stack reaches below the
// slot; the highest return address there is that call's.
void NoteStepCall() {
  StepWatch& watch = Watch();
  if (watch.marker_slot == nullptr) return;
  const uint32_t here = 0;
  auto lowest = reinterpret_cast<uintptr_t>(&here);
  for (int word = 0; word < kPushedArgumentWords; ++word) {
    const uint32_t* slot = watch.marker_slot - word;
    if (reinterpret_cast<uintptr_t>(slot) <= lowest) return;
    if (IsReturnAddress(*slot)) {
      watch.step_return = static_cast<uint16_t>(*slot);
      return;
    }
  }
}

}  // namespace real

// 4Dh return code of the child (DOS 2.0+): AL the code, AH how it ended.
ChildEnd GetChildReturnCode() {
  real::Registers r;
  r.ax = 0x4D00;
  real::Call(r);
  return ChildEnd{static_cast<TerminationType>(r.ax >> 8), static_cast<uint8_t>(r.ax)};
}

// 4Ch terminate (DOS 2.0+): AL the return code.
void Terminate(uint8_t return_code) {
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | return_code)));
  __builtin_unreachable();
}

// int 20h terminate (DOS 1.0+) needs CS to be the PSP's segment: a far return to PSP:0000,
// where DOS keeps an int 20h instruction.
void TerminateOld() {
  asm volatile(
      "pushw %0\n\t"
      "pushw $0\n\t"
      "lretw"
      :
      : "r"(dos16::PspSegment()));
  __builtin_unreachable();
}

}  // namespace dos
