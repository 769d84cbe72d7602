// The program's memory on real DOS: its own block (the PSP's, resized by 4Ah) and blocks of
// its own (48h, 49h).
#include "platform/dos/memory.h"

#include <optional>

#include "platform/dos/bulk_storage.h"
#include "platform/dos/environment.h"
#include "platform/dos/environment_block.h"
#include "platform/dos/files.h"
#include "platform/dos/real/far_memory.h"
#include "platform/dos/real/memory_real.h"
#include "runtime/dos16/runtime.h"

namespace dos {
namespace {

constexpr uint16_t kArenaSizeOffset = 3;  // the block's size in an arena header (MCB)
// The names may not take the memory that every interpreter call needs after them: beyond the
// storage what the interpreter needs stays free, so that a run short of memory ends with error
// 14 while it collects, before anything is created, and not at its next interpreter call. An
// MZ interpreter needs its load size and the least memory its header asks beyond it; a .COM
// gets a whole 64 KiB segment. Either also needs its PSP and its copy of the environment. When
// the interpreter's file cannot be read, this much is kept (more than ours need: about 100 KiB).
constexpr uint32_t kKeptWithoutHeader = 0x2000;  // paragraphs: 128 KiB
constexpr uint32_t kComParagraphs = 0x1000;      // 64 KiB
constexpr uint32_t kPspParagraphs = 0x10;
constexpr uint16_t kMzSignature = 0x5A4D;
constexpr std::string_view kDefaultInterpreter = "\\COMMAND.COM";

struct ProgramMemory {
  uint16_t kept_beyond_image = 0;  // paragraphs beyond the data segment that must stay
  std::optional<uint32_t> kept_for_interpreter;  // paragraphs, once read
};

ProgramMemory& Memory() {
  static ProgramMemory memory;
  return memory;
}

// The interpreter's needs from the first bytes of its file: an MZ header's pages, last-page
// bytes, header paragraphs and least extra paragraphs, or a .COM's 64 KiB.
std::optional<uint32_t> InterpreterImageParagraphs(std::string_view program) {
  DosResult<Handle> opened = Open(program, OpenAccess::Read);
  if (!opened) return std::nullopt;
  uint16_t header[6] = {};
  DosResult<uint16_t> read = Read(opened.value(), header, sizeof header);
  (void)Close(opened.value());
  if (!read) return std::nullopt;
  if (read.value() < sizeof header || header[0] != kMzSignature) return kComParagraphs;
  const uint32_t last_page = header[1] == 0 ? 512 : header[1];
  const uint32_t file_bytes = header[2] == 0 ? 0 : (uint32_t{header[2]} - 1) * 512 + last_page;
  const uint32_t header_bytes = uint32_t{header[4]} * 16;
  const uint32_t load_bytes = file_bytes > header_bytes ? file_bytes - header_bytes : 0;
  return (load_bytes + 15) / 16 + header[5];
}

// What every interpreter call needs beyond the program's storage, read once from the file that
// COMSPEC names (\COMMAND.COM without it).
uint32_t KeptForInterpreter() {
  ProgramMemory& memory = Memory();
  if (!memory.kept_for_interpreter) {
    std::optional<std::string> comspec = EnvironmentEntry(kComspecEntry);
    std::string_view program =
        comspec ? std::string_view(*comspec).substr(kComspecEntry.size()) : kDefaultInterpreter;
    std::optional<uint32_t> image = InterpreterImageParagraphs(program);
    memory.kept_for_interpreter =
        image ? *image + kPspParagraphs + (EnvironmentLength() + 15) / 16 : kKeptWithoutHeader;
  }
  return *memory.kept_for_interpreter;
}

// A memory call's registers: AH function, BX paragraphs, ES the block; AX the error or the new
// segment, BX the largest size on error 8.
MemoryAnswer MemoryCall(uint16_t ax, uint16_t bx, uint16_t es) {
  bool carry;
  asm volatile(
      "pushw %%es\n\t"
      "movw %3, %%es\n\t"
      "int $0x21\n\t"
      "popw %%es"
      : "+a"(ax), "+b"(bx), "=@ccc"(carry)
      : "r"(es)
      : "memory");
  MemoryAnswer answer;
  if (carry) {
    answer.error = static_cast<DosError>(ax);
    answer.paragraphs = bx;
  } else {
    answer.segment = ax;
    answer.paragraphs = bx;
  }
  return answer;
}

}  // namespace

namespace real {

void KeepBeyondImage(uint16_t paragraphs) {
  Memory().kept_beyond_image = paragraphs;
}

uint16_t FirstSegmentBeyondImage() {
  return static_cast<uint16_t>(dos16::PspSegment() + dos16::ProgramImageParagraphs());
}

}  // namespace real

// 4Ah resize memory block (DOS 2.0+): ES the PSP's segment, BX paragraphs; on error 8 BX the
// largest size DOS has for the block.
MemoryAnswer ResizeProgramBlock(uint16_t paragraphs) {
  MemoryAnswer answer = MemoryCall(0x4A00, paragraphs, dos16::PspSegment());
  if (answer.error == DosError::None) answer.paragraphs = ProgramBlockParagraphs();
  return answer;
}

// The size DOS keeps in the arena header in front of the block, whatever was asked for.
uint16_t ProgramBlockParagraphs() {
  uint16_t size = 0;
  pell_far_copy(dos16::DataSegment(), real::NearOffset(&size),
                static_cast<uint16_t>(dos16::PspSegment() - 1), kArenaSizeOffset, sizeof size);
  return size;
}

// The PSP, the code, the whole data segment and the names stored beyond it.
uint16_t ProgramMinimumParagraphs() {
  return static_cast<uint16_t>(dos16::ProgramImageParagraphs() + Memory().kept_beyond_image);
}

// 48h allocate (DOS 2.0+): BX paragraphs; AX the block's segment, or BX the largest size.
MemoryAnswer AllocateBlock(uint16_t paragraphs) {
  MemoryAnswer answer = MemoryCall(0x4800, paragraphs, dos16::DataSegment());
  if (answer.error == DosError::None) answer.paragraphs = paragraphs;
  return answer;
}

void SetOutOfMemoryHandler(OutOfMemoryHandler handler) {
  dos16::SetOutOfMemoryHandler(handler);
}

// 49h free (DOS 2.0+): ES the block's segment.
MemoryAnswer FreeBlock(uint16_t segment) {
  return MemoryCall(0x4900, 0, segment);
}

// The area begins at the first paragraph after the data segment; a byte's far address is that
// segment plus its paragraph, and its offset within the paragraph.
bool ResizeBulkStorage(uint32_t bytes) {
  uint32_t paragraphs = (bytes + 15) / 16;
  uint32_t block = ProgramBlockParagraphs();
  uint32_t image = dos16::ProgramImageParagraphs();
  uint32_t kept = KeptForInterpreter();
  if (block < image + kept || paragraphs > block - image - kept) {
    return false;
  }
  real::KeepBeyondImage(static_cast<uint16_t>(paragraphs));
  return true;
}

void WriteBulkStorage(uint32_t at, const void* bytes, uint16_t count) {
  pell_far_copy(static_cast<uint16_t>(real::FirstSegmentBeyondImage() + (at >> 4)),
                static_cast<uint16_t>(at & 0xF), dos16::DataSegment(), real::NearOffset(bytes),
                count);
}

void ReadBulkStorage(uint32_t at, void* bytes, uint16_t count) {
  pell_far_copy(dos16::DataSegment(), real::NearOffset(bytes),
                static_cast<uint16_t>(real::FirstSegmentBeyondImage() + (at >> 4)),
                static_cast<uint16_t>(at & 0xF), count);
}

}  // namespace dos
