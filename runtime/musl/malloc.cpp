// The C library's allocator, replaced for a short-lived single-threaded program. musl's own
// allocator maps and unmaps a few pages for the first handful of blocks, and each page a process
// touches for the first time is a fault; a command interpreter that runs one command lives
// about as long as those faults take. Here small blocks come from size classes carved out of
// one zero-initialized region that lies after all other data, so that they share pages with
// nothing else and a page is touched only when a block on it is; freed blocks go onto their
// class's list. Blocks above the largest class are mappings of their own.
//
// Every block is preceded by a 16-byte header, which keeps the payload 16-byte aligned.
// Nothing here is safe against threads: the executables built with it start none.
#include <errno.h>
#include <sys/mman.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The payload sizes of the classes: steps of a half between powers of two, all multiples of 16.
constexpr std::array<size_t, 22> kClassSizes = {16,   32,   48,    64,    96,    128,  192,  256,
                                                384,  512,  768,   1024,  1536,  2048, 3072, 4096,
                                                6144, 8192, 12288, 16384, 24576, 32768};
constexpr size_t kLargestClassSize = kClassSizes.back();
constexpr size_t kHeaderSize = 16;
constexpr size_t kPageSize = 4096;
// More space, once the region below is used up, is mapped in pieces of this size.
constexpr size_t kChunkSize = size_t{1} << 20;
// Reserved address space only: a page of it becomes memory when a block on it is first used.
constexpr size_t kRegionSize = size_t{4} << 20;

enum class Kind : uint32_t { Small, Large, Aligned };

struct Header {
  Kind kind;
  // Small: the class. Aligned: bytes from the header back to the block it lies in.
  uint32_t detail;
  // Small: the class's payload size. Large: the length of the mapping, header included.
  size_t size;
};
static_assert(sizeof(Header) == kHeaderSize);

struct FreeBlock {
  FreeBlock* next;
};

// In a section of its own that the linker places after every other zero-initialized object,
// right after them: the first blocks share the last page of the program's own data.
alignas(kHeaderSize)
    __attribute__((section(".lbss.pell_heap"))) unsigned char g_region[kRegionSize];

unsigned char* g_cursor = g_region;
unsigned char* g_limit = g_region + kRegionSize;
std::array<FreeBlock*, kClassSizes.size()> g_free{};

Header* HeaderOf(void* payload) {
  return reinterpret_cast<Header*>(static_cast<unsigned char*>(payload) - kHeaderSize);
}

void* PayloadOf(Header* header) {
  return reinterpret_cast<unsigned char*>(header) + kHeaderSize;
}

size_t ClassFor(size_t size) {
  size_t klass = 0;
  while (kClassSizes[klass] < size) ++klass;
  return klass;
}

size_t RoundToPages(size_t size) {
  return (size + kPageSize - 1) / kPageSize * kPageSize;
}

// Room for a block of `bytes` (header included) at the cursor, mapping a new chunk when the
// current one is used up; what was left of the old one stays unused.
unsigned char* Carve(size_t bytes) {
  if (static_cast<size_t>(g_limit - g_cursor) < bytes) {
    void* chunk =
        mmap(nullptr, kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (chunk == MAP_FAILED) return nullptr;
    g_cursor = static_cast<unsigned char*>(chunk);
    g_limit = g_cursor + kChunkSize;
  }
  unsigned char* block = g_cursor;
  g_cursor += bytes;
  return block;
}

void* AllocateSmall(size_t size) {
  size_t klass = ClassFor(size);
  if (FreeBlock* block = g_free[klass]) {
    g_free[klass] = block->next;
    return block;
  }
  unsigned char* memory = Carve(kHeaderSize + kClassSizes[klass]);
  if (memory == nullptr) return nullptr;
  Header* header = reinterpret_cast<Header*>(memory);
  *header = Header{Kind::Small, static_cast<uint32_t>(klass), kClassSizes[klass]};
  return PayloadOf(header);
}

void* AllocateLarge(size_t size) {
  if (size > SIZE_MAX - kHeaderSize - kPageSize) return nullptr;
  size_t length = RoundToPages(kHeaderSize + size);
  void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  Header* header = static_cast<Header*>(mapping);
  *header = Header{Kind::Large, 0, length};
  return PayloadOf(header);
}

void* Allocate(size_t size) {
  void* payload = size <= kLargestClassSize ? AllocateSmall(size) : AllocateLarge(size);
  if (payload == nullptr) errno = ENOMEM;
  return payload;
}

// How many bytes the block behind `payload` can hold.
size_t Capacity(void* payload) {
  Header* header = HeaderOf(payload);
  switch (header->kind) {
    case Kind::Small:
      return header->size;
    case Kind::Large:
      return header->size - kHeaderSize;
    case Kind::Aligned:
      break;
  }
  // An aligned block ends where the block it was cut from ends.
  unsigned char* outer = reinterpret_cast<unsigned char*>(header) - header->detail;
  void* outer_payload = outer + kHeaderSize;
  return Capacity(outer_payload) - static_cast<size_t>(static_cast<unsigned char*>(payload) -
                                                       static_cast<unsigned char*>(outer_payload));
}

void Release(void* payload) {
  if (payload == nullptr) return;
  Header* header = HeaderOf(payload);
  switch (header->kind) {
    case Kind::Small: {
      FreeBlock* block = static_cast<FreeBlock*>(payload);
      block->next = g_free[header->detail];
      g_free[header->detail] = block;
      return;
    }
    case Kind::Large:
      munmap(header, header->size);
      return;
    case Kind::Aligned:
      Release(reinterpret_cast<unsigned char*>(header) - header->detail + kHeaderSize);
      return;
  }
}

void* Resize(void* payload, size_t size) {
  if (payload == nullptr) return Allocate(size);
  size_t capacity = Capacity(payload);
  Header* header = HeaderOf(payload);
  // A smaller request keeps its block; a small block gives nothing back by shrinking.
  if (size <= capacity && (header->kind != Kind::Large || size + kPageSize > capacity)) {
    return payload;
  }
  if (header->kind == Kind::Large && size > kLargestClassSize &&
      size <= SIZE_MAX - kHeaderSize - kPageSize) {
    size_t length = RoundToPages(kHeaderSize + size);
    void* moved = mremap(header, header->size, length, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) {
      errno = ENOMEM;
      return nullptr;
    }
    Header* grown = static_cast<Header*>(moved);
    grown->size = length;
    return PayloadOf(grown);
  }
  void* fresh = Allocate(size);
  if (fresh == nullptr) return nullptr;
  std::memcpy(fresh, payload, capacity < size ? capacity : size);
  Release(payload);
  return fresh;
}

// A block whose payload is a multiple of `alignment` (a power of two): cut from a larger one,
// with a header of its own just before it that leads back to the outer block.
void* AllocateAligned(size_t alignment, size_t size) {
  if (alignment <= kHeaderSize) return Allocate(size);
  // The way back to the outer block is kept in 32 bits.
  if (alignment > (size_t{1} << 30) || size > SIZE_MAX - alignment - kHeaderSize) {
    errno = ENOMEM;
    return nullptr;
  }
  unsigned char* outer = static_cast<unsigned char*>(Allocate(size + alignment + kHeaderSize));
  if (outer == nullptr) return nullptr;
  uintptr_t first = reinterpret_cast<uintptr_t>(outer) + kHeaderSize;
  uintptr_t aligned = (first + alignment - 1) & ~(uintptr_t{alignment} - 1);
  void* payload = reinterpret_cast<void*>(aligned);
  Header* header = HeaderOf(payload);
  unsigned char* outer_header = outer - kHeaderSize;
  *header =
      Header{Kind::Aligned,
             static_cast<uint32_t>(reinterpret_cast<unsigned char*>(header) - outer_header), 0};
  return payload;
}

bool IsPowerOfTwo(size_t value) {
  return value != 0 && (value & (value - 1)) == 0;
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  return Allocate(size);
}

void free(void* payload) {
  Release(payload);
}

void* calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  void* payload = Allocate(count * size);
  // A block from a class's list holds what its last owner left.
  if (payload != nullptr) std::memset(payload, 0, count * size);
  return payload;
}

void* realloc(void* payload, size_t size) {
  return Resize(payload, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  if (!IsPowerOfTwo(alignment)) {
    errno = EINVAL;
    return nullptr;
  }
  return AllocateAligned(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
  if (!IsPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
  void* payload = AllocateAligned(alignment, size);
  if (payload == nullptr) return ENOMEM;
  *result = payload;
  return 0;
}

void* memalign(size_t alignment, size_t size) {
  return aligned_alloc(alignment, size);
}

size_t malloc_usable_size(void* payload) {
  return payload == nullptr ? 0 : Capacity(payload);
}

}  // extern "C"
