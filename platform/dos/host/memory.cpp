// The memory arena: 640 KiB of conventional memory as DOS keeps it, in paragraphs. DOS and its
// drivers lie at the bottom, the program's block (its PSP, code, data and stack) follows, and
// the blocks the program allocates come after it. Each block is preceded by its one-paragraph
// arena header, as in DOS, so that a block's segment is the paragraph after its header.
// Nothing is really held here; the answers are DOS's.
#include "platform/dos/memory.h"

#include <algorithm>
#include <vector>

#include "platform/dos/extended_error.h"
#include "platform/dos/host/process_host.h"
#include "platform/dos/host/services.h"

namespace dos {
namespace {

constexpr uint16_t kDosParagraphs = 0x0700;       // DOS, its buffers and drivers
constexpr uint16_t kHeaderParagraphs = 1;         // the arena header in front of every block
constexpr uint16_t kProgramSegment = kDosParagraphs + kHeaderParagraphs;  // the PSP
constexpr uint16_t kInitialProgramParagraphs = 0x1000;
constexpr uint16_t kProgramMinimum = 0x0C00;      // code, data and stack

struct Block {
  uint16_t segment = 0;
  uint16_t paragraphs = 0;
};

struct Arena {
  uint16_t program_paragraphs = kInitialProgramParagraphs;
  std::vector<Block> blocks;  // above the program's block, in address order
};

Arena& TheArena() {
  static Arena arena;
  return arena;
}

uint32_t EndOf(const Block& block) { return uint32_t{block.segment} + block.paragraphs; }

uint32_t ProgramEnd() { return uint32_t{kProgramSegment} + TheArena().program_paragraphs; }

// The first paragraph that is not free above the program's block: the next block's header.
uint32_t NextUsedParagraph() {
  const std::vector<Block>& blocks = TheArena().blocks;
  return blocks.empty() ? kArenaParagraphs : blocks.front().segment - kHeaderParagraphs;
}

struct Gap {
  uint32_t start = 0;  // where a new block's header would go
  uint32_t end = 0;
  size_t insert_at = 0;  // index in the block list for a block placed here
  uint16_t Usable() const {
    return end - start > kHeaderParagraphs ? static_cast<uint16_t>(end - start - kHeaderParagraphs)
                                           : 0;
  }
};

std::vector<Gap> FreeGaps() {
  std::vector<Gap> gaps;
  uint32_t start = ProgramEnd();
  const std::vector<Block>& blocks = TheArena().blocks;
  for (size_t i = 0; i < blocks.size(); ++i) {
    gaps.push_back({start, uint32_t{blocks[i].segment} - kHeaderParagraphs, i});
    start = EndOf(blocks[i]);
  }
  gaps.push_back({start, kArenaParagraphs, blocks.size()});
  return gaps;
}

MemoryAnswer Refused(DosError error, uint16_t largest) {
  RecordExtendedError(static_cast<uint16_t>(error));
  return MemoryAnswer{error, largest, 0};
}

}  // namespace

namespace host {

uint16_t LargestFreeParagraphs() {
  uint16_t largest = 0;
  for (const Gap& gap : FreeGaps()) largest = std::max(largest, gap.Usable());
  return largest;
}

void ResetArena() { TheArena() = Arena{}; }

}  // namespace host

MemoryAnswer host::ResizeProgramBlock(uint16_t paragraphs) {
  // Shrinking always succeeds; growing takes only the free paragraphs up to the next block.
  uint16_t largest = static_cast<uint16_t>(NextUsedParagraph() - kProgramSegment);
  if (paragraphs > largest) return Refused(DosError::NotEnoughMemory, largest);
  TheArena().program_paragraphs = paragraphs;
  return MemoryAnswer{DosError::None, paragraphs, kProgramSegment};
}

uint16_t ProgramBlockParagraphs() { return TheArena().program_paragraphs; }

uint16_t ProgramMinimumParagraphs() { return kProgramMinimum; }

MemoryAnswer host::AllocateBlock(uint16_t paragraphs) {
  std::vector<Gap> gaps = FreeGaps();
  auto fits = [paragraphs](const Gap& gap) {
    return gap.end - gap.start >= uint32_t{paragraphs} + kHeaderParagraphs;
  };
  auto first_fit = std::find_if(gaps.begin(), gaps.end(), fits);
  if (first_fit == gaps.end()) return Refused(DosError::NotEnoughMemory, host::LargestFreeParagraphs());
  Block block{static_cast<uint16_t>(first_fit->start + kHeaderParagraphs), paragraphs};
  std::vector<Block>& blocks = TheArena().blocks;
  blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(first_fit->insert_at), block);
  return MemoryAnswer{DosError::None, paragraphs, block.segment};
}

void SetOutOfMemoryHandler(OutOfMemoryHandler) {}

MemoryAnswer host::FreeBlock(uint16_t segment) {
  std::vector<Block>& blocks = TheArena().blocks;
  auto found = std::find_if(blocks.begin(), blocks.end(),
                            [segment](const Block& block) { return block.segment == segment; });
  // Only blocks handed out by 48h can be given back; the program's own block is resized instead.
  if (found == blocks.end()) return Refused(DosError::InvalidBlock, 0);
  MemoryAnswer answer{DosError::None, found->paragraphs, segment};
  blocks.erase(found);
  return answer;
}

}  // namespace dos
