// Load and execute on real DOS (4B00h, see exec.S), the filename parser that fills its FCBs
// (29h), and the child's return code (4Dh).
#include "platform/dos/exec.h"

#include <cstring>
#include <string>

#include "platform/dos/real/interrupt21.h"
#include "runtime/dos16/runtime.h"

// exec.S takes its arguments on the stack.
extern "C" [[gnu::regparm(0)]] uint32_t pell_exec(const char* program, void* parameter_block);

namespace dos {
namespace {

constexpr char kTailEnd = '\r';
constexpr size_t kFcbBytes = 37;  // an unopened FCB with its record fields
constexpr uint32_t kCarryBit = 0x10000;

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
  std::memset(bytes, 0, sizeof bytes);
  bytes[0] = fcb.drive;
  std::memcpy(bytes + 1, fcb.name.data(), fcb.name.size());
}

}  // namespace

// 29h parse filename (DOS 1.0+): AL 01h (leading separators are skipped), DS:SI the text,
// ES:DI the FCB; SI afterwards the first byte not used.
size_t ParseFilename(std::string_view text, Fcb& fcb) {
  const real::DosText line(text, kTailEnd);
  uint8_t bytes[kFcbBytes] = {};
  real::Registers r;
  r.ax = 0x2901;
  r.si = real::Offset(line.data());
  r.di = real::Offset(bytes);
  real::Call(r);
  fcb.drive = bytes[0];
  std::memcpy(fcb.name.data(), bytes + 1, fcb.name.size());
  size_t used = static_cast<uint16_t>(r.si - real::Offset(line.data()));
  return used < text.size() ? used : text.size();
}

// 4B00h load and execute (DOS 2.0+): DS:DX the program, ES:BX the parameter block. See exec.S.
DosResult<void> Exec(std::string_view program, const ExecParameters& parameters) {
  const real::DosText name(program);
  uint8_t fcb1[kFcbBytes];
  uint8_t fcb2[kFcbBytes];
  FillFcb(parameters.fcb1, fcb1);
  FillFcb(parameters.fcb2, fcb2);
  uint16_t data = dos16::DataSegment();
  ExecBlock block{parameters.environment_segment,
                  real::Offset(parameters.command_tail.data()),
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

// 4Dh return code of the child (DOS 2.0+): AL the code, AH how it ended.
ChildEnd GetChildReturnCode() {
  real::Registers r;
  r.ax = 0x4D00;
  real::Call(r);
  return ChildEnd{static_cast<TerminationType>(r.ax >> 8), static_cast<uint8_t>(r.ax)};
}

}  // namespace dos
