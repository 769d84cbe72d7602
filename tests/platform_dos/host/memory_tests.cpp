// The memory arena's answers to 48h, 49h and 4Ah, real and scripted, and the bulk storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/bulk_storage.h"
#include "platform/dos/extended_error.h"
#include "platform/dos/host/process_host.h"
#include "platform/dos/host/services.h"
#include "platform/dos/memory.h"
#include "platform/dos/scripted/script.h"

namespace {

using dos::DosError;
using dos::MemoryAnswer;

class Arena : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::script::Reset();
    dos::host::ResetArena();
  }
  void TearDown() override {
    dos::script::Reset();
    dos::host::ResetArena();
  }
};

TEST_F(Arena, GrowingBeyondTheFreeMemoryGivesTheLargestSize) {
  uint16_t initial = dos::ProgramBlockParagraphs();
  ASSERT_GE(initial, dos::ProgramMinimumParagraphs());

  MemoryAnswer refused = dos::ResizeProgramBlock(0xFFFF);
  EXPECT_EQ(refused.error, DosError::NotEnoughMemory);
  EXPECT_EQ(dos::GetExtendedError().code, 8);
  EXPECT_GT(refused.paragraphs, initial);
  EXPECT_LT(refused.paragraphs, dos::kArenaParagraphs);
  EXPECT_EQ(dos::ProgramBlockParagraphs(), initial);  // a refused resize changes nothing

  EXPECT_EQ(dos::ResizeProgramBlock(refused.paragraphs + 1).error, DosError::NotEnoughMemory);
  MemoryAnswer grown = dos::ResizeProgramBlock(refused.paragraphs);
  EXPECT_EQ(grown.error, DosError::None);
  EXPECT_EQ(grown.paragraphs, refused.paragraphs);
  EXPECT_EQ(dos::ProgramBlockParagraphs(), refused.paragraphs);
  EXPECT_EQ(dos::host::LargestFreeParagraphs(), 0);

  MemoryAnswer shrunk = dos::ResizeProgramBlock(dos::ProgramMinimumParagraphs());
  EXPECT_EQ(shrunk.error, DosError::None);
  EXPECT_EQ(dos::ProgramBlockParagraphs(), dos::ProgramMinimumParagraphs());
  EXPECT_EQ(dos::ResizeProgramBlock(0xFFFF).paragraphs, refused.paragraphs);
}

TEST_F(Arena, BlocksAreFirstFitAboveTheProgramAndBoundItsGrowth) {
  uint16_t largest_before = dos::ResizeProgramBlock(0xFFFF).paragraphs;

  MemoryAnswer first = dos::AllocateBlock(0x100);
  MemoryAnswer second = dos::AllocateBlock(0x200);
  ASSERT_EQ(first.error, DosError::None);
  ASSERT_EQ(second.error, DosError::None);
  EXPECT_GT(second.segment, first.segment + 0x100 - 1);  // the blocks do not overlap
  uint16_t limit = dos::ResizeProgramBlock(0xFFFF).paragraphs;
  EXPECT_LT(limit, largest_before);  // the first block stands in the way now
  MemoryAnswer program = dos::ResizeProgramBlock(limit);
  ASSERT_EQ(program.error, DosError::None);
  EXPECT_LT(uint32_t{program.segment} + limit, first.segment);  // grown up to the block's header

  ASSERT_EQ(dos::FreeBlock(first.segment).error, DosError::None);
  EXPECT_EQ(dos::FreeBlock(first.segment).error, DosError::InvalidBlock);  // not twice
  EXPECT_EQ(dos::GetExtendedError().code, 9);
  MemoryAnswer refill = dos::AllocateBlock(0x80);
  EXPECT_EQ(refill.segment, first.segment);  // the first gap that fits

  MemoryAnswer too_big = dos::AllocateBlock(0xFFFF);
  EXPECT_EQ(too_big.error, DosError::NotEnoughMemory);
  EXPECT_EQ(too_big.paragraphs, dos::host::LargestFreeParagraphs());
  EXPECT_EQ(dos::AllocateBlock(too_big.paragraphs).error, DosError::None);
  EXPECT_LT(dos::host::LargestFreeParagraphs(), too_big.paragraphs);
}

TEST_F(Arena, ScriptedAnswersStandInForTheArena) {
  struct Case {
    std::string rules;
    DosError error;
    uint16_t paragraphs;
  };
  const std::vector<Case> cases = {
      {"resize=7", DosError::ArenaTrashed, 0},
      {"resize=8,para=1234", DosError::NotEnoughMemory, 1234},
      {"resize=9", DosError::InvalidBlock, 0},
      // The interpreter left something resident: only the first request is answered in full.
      {"resize#2+=8,para=300", DosError::None, 0x0C00},
  };
  for (const Case& c : cases) {
    dos::script::Reset();
    ASSERT_TRUE(dos::script::LoadRules(c.rules)) << c.rules;
    MemoryAnswer answer = dos::ResizeProgramBlock(0x0C00);
    EXPECT_EQ(answer.error, c.error) << c.rules;
    EXPECT_EQ(answer.paragraphs, c.paragraphs) << c.rules;
    if (c.error != DosError::None) {
      EXPECT_EQ(dos::GetExtendedError().code, static_cast<uint16_t>(c.error)) << c.rules;
    }
  }
  MemoryAnswer second = dos::ResizeProgramBlock(0x2000);
  EXPECT_EQ(second.error, DosError::NotEnoughMemory);
  EXPECT_EQ(second.paragraphs, 300);

  dos::script::Reset();
  ASSERT_TRUE(dos::script::LoadRules("allocate=7;free=8,para=5"));
  EXPECT_EQ(dos::AllocateBlock(1).error, DosError::ArenaTrashed);
  MemoryAnswer freed = dos::FreeBlock(0x3000);
  EXPECT_EQ(freed.error, DosError::NotEnoughMemory);
  EXPECT_EQ(freed.paragraphs, 5);
}

}  // namespace

// The bulk storage keeps what it holds as it grows past pages and moves, and what it grows into
// reads as zeros, also where a shrink inside a page left bytes behind.
TEST(BulkStorage, KeepsItsBytesAndGrowsAsZeros) {
  constexpr uint32_t kLarge = 3 * 4096 + 96;
  ASSERT_TRUE(dos::ResizeBulkStorage(kLarge));
  EXPECT_EQ(dos::host::BulkStorageSize(), kLarge);
  for (uint32_t at = 0; at < kLarge; at += 16) {
    char bytes[16];
    std::fill(std::begin(bytes), std::end(bytes), static_cast<char>(at / 16 + 1));
    dos::WriteBulkStorage(at, bytes, sizeof bytes);
  }
  // Many small growths, as a table of names makes them, each a move of the mapping at worst.
  for (uint32_t size = kLarge; size < 64 * 4096; size += 1024) {
    ASSERT_TRUE(dos::ResizeBulkStorage(size));
  }
  char read[16];
  for (uint32_t at = 0; at < kLarge; at += 16) {
    dos::ReadBulkStorage(at, read, sizeof read);
    ASSERT_EQ(read[0], static_cast<char>(at / 16 + 1)) << at;
    ASSERT_EQ(read[15], static_cast<char>(at / 16 + 1)) << at;
  }
  ASSERT_TRUE(dos::ResizeBulkStorage(4096 + 10));  // inside the second page
  ASSERT_TRUE(dos::ResizeBulkStorage(kLarge));
  for (uint32_t at : {uint32_t{4096}, uint32_t{4096 + 16}, uint32_t{2 * 4096}, kLarge - 16}) {
    dos::ReadBulkStorage(at, read, sizeof read);
    EXPECT_EQ(read[at == 4096 ? 10 : 0], 0) << at;
    EXPECT_EQ(read[15], 0) << at;
  }
  dos::ReadBulkStorage(4096, read, sizeof read);
  EXPECT_EQ(read[9], static_cast<char>(4096 / 16 + 1));  // the bytes kept by the shrink
  ASSERT_TRUE(dos::ResizeBulkStorage(0));
  EXPECT_EQ(dos::host::BulkStorageSize(), 0u);
  ASSERT_TRUE(dos::ResizeBulkStorage(100));
  dos::ReadBulkStorage(84, read, sizeof read);
  EXPECT_EQ(read[0], 0);
  ASSERT_TRUE(dos::ResizeBulkStorage(0));
}
