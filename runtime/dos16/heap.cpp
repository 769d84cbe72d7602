// The near heap: the part of the data segment between the zeroed data and the stack, handed out
// first fit. Each block starts with a 4-byte word holding its size (header included) and, in
// bit 0, whether it is in use; neighbouring free blocks are joined when a search meets them.
// No block below `first_free` is free, so that a search starts there and not at the blocks that
// live for the whole run.
// The last kReserveBytes are kept back until a request fails: then they join the heap, so that
// the handler that reports the failure has room for what it needs.
#include <cstddef>
#include <cstdint>
#include <new>

#include "runtime/dos16/runtime.h"

extern "C" char __heap_start[];
extern "C" char __heap_end[];

namespace {

constexpr uint32_t kInUse = 1;
constexpr size_t kHeaderSize = 4;
constexpr size_t kSmallestBlock = 8;
constexpr size_t kReserveBytes = 1024;

struct HeapState {
  bool ready = false;
  char* end = nullptr;  // __heap_end once the reserve has joined the heap
  char* first_free = nullptr;
  dos16::OutOfMemoryHandler on_out_of_memory = nullptr;
};

HeapState& Heap() {
  static HeapState heap;
  return heap;
}

uint32_t& HeaderAt(char* block) {
  return *reinterpret_cast<uint32_t*>(block);
}
uint32_t SizeOf(char* block) {
  return HeaderAt(block) & ~kInUse;
}
bool IsFree(char* block) {
  return (HeaderAt(block) & kInUse) == 0;
}

void PrepareHeap() {
  if (Heap().ready) return;
  // Computed as an address: g++ takes __heap_end for an array, and the end of one.
  Heap().end = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(__heap_end) - kReserveBytes);
  HeaderAt(__heap_start) = static_cast<uint32_t>(Heap().end - __heap_start);
  Heap().first_free = __heap_start;
  Heap().ready = true;
}

// The reserve becomes a free block at the end of the heap; false when it has been used already.
bool ReleaseReserve() {
  if (Heap().end == __heap_end) return false;
  HeaderAt(Heap().end) = static_cast<uint32_t>(__heap_end - Heap().end);
  Heap().end = __heap_end;
  return true;
}

// Joins the free blocks that follow a free block into it.
void JoinFollowing(char* block) {
  while (true) {
    char* next = block + SizeOf(block);
    if (next >= Heap().end || !IsFree(next)) return;
    HeaderAt(block) = SizeOf(block) + SizeOf(next);
  }
}

void* Allocate(size_t bytes) {
  PrepareHeap();
  // More than the whole heap can never be had (and would wrap the rounding below).
  if (bytes > static_cast<size_t>(Heap().end - __heap_start)) return nullptr;
  size_t needed = (bytes + kHeaderSize + 3) & ~size_t{3};
  if (needed < kSmallestBlock) needed = kSmallestBlock;
  bool below_all_free = true;  // every block passed so far is in use
  for (char* block = Heap().first_free; block < Heap().end; block += SizeOf(block)) {
    if (!IsFree(block)) {
      if (below_all_free) Heap().first_free = block + SizeOf(block);
      continue;
    }
    below_all_free = false;
    JoinFollowing(block);
    uint32_t size = SizeOf(block);
    if (size < needed) continue;
    if (size - needed >= kSmallestBlock) {
      HeaderAt(block + needed) = static_cast<uint32_t>(size - needed);
      size = static_cast<uint32_t>(needed);
    }
    HeaderAt(block) = size | kInUse;
    return block + kHeaderSize;
  }
  return nullptr;
}

void Release(void* pointer) {
  if (!pointer) return;
  char* block = static_cast<char*>(pointer) - kHeaderSize;
  HeaderAt(block) = SizeOf(block);
  JoinFollowing(block);
  if (block < Heap().first_free) Heap().first_free = block;
}

void* AllocateOrFail(size_t bytes) {
  if (void* pointer = Allocate(bytes)) return pointer;
  dos16::RanOutOfMemory();
}

}  // namespace

namespace dos16 {

size_t NearHeapFree() {
  PrepareHeap();
  size_t total = 0;
  for (char* block = __heap_start; block < Heap().end; block += SizeOf(block)) {
    if (IsFree(block)) total += SizeOf(block) - kHeaderSize;
  }
  return total;
}

void SetOutOfMemoryHandler(OutOfMemoryHandler handler) {
  Heap().on_out_of_memory = handler;
}

void RanOutOfMemory() {
  PrepareHeap();
  // A second failure, from the handler itself, finds no reserve and goes no further than here.
  OutOfMemoryHandler handler = Heap().on_out_of_memory;
  if (ReleaseReserve() && handler) handler();
  Abandon("Out of memory");
}

}  // namespace dos16

void* operator new(size_t bytes) {
  return AllocateOrFail(bytes);
}
void* operator new[](size_t bytes) {
  return AllocateOrFail(bytes);
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
  return Allocate(bytes);
}
void operator delete(void* pointer) noexcept {
  Release(pointer);
}
void operator delete[](void* pointer) noexcept {
  Release(pointer);
}
void operator delete(void* pointer, size_t) noexcept {
  Release(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
  Release(pointer);
}
