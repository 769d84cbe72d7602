// Bulk storage on real DOS: the paragraphs of the program's block after its data segment, as
// far as the interpreter calls leave room.
#include "platform/dos/bulk_storage.h"

#include <optional>
#include <string>

#include "platform/dos/environment.h"
#include "platform/dos/environment_block.h"
#include "platform/dos/files.h"
#include "platform/dos/memory.h"
#include "platform/dos/real/far_memory.h"
#include "platform/dos/real/memory_real.h"
#include "runtime/dos16/runtime.h"

namespace dos {
namespace {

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
  static std::optional<uint32_t> kept;  // paragraphs, once read
  if (!kept) {
    std::optional<std::string> comspec = EnvironmentEntry(kComspecEntry);
    std::string_view program =
        comspec ? std::string_view(*comspec).substr(kComspecEntry.size()) : kDefaultInterpreter;
    std::optional<uint32_t> image = InterpreterImageParagraphs(program);
    kept = image ? *image + kPspParagraphs + (EnvironmentLength() + 15) / 16 : kKeptWithoutHeader;
  }
  return *kept;
}

}  // namespace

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
  real::CopyFromFar(bytes, static_cast<uint16_t>(real::FirstSegmentBeyondImage() + (at >> 4)),
                    static_cast<uint16_t>(at & 0xF), count);
}

}  // namespace dos
