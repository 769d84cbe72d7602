// Bulk storage of the host DOS: one anonymous mapping, as large as the host gives. Growing moves
// the mapping's pages (mremap) instead of copying the bytes to a larger place, so the storage is
// never held twice at a doubling, and only the pages written take memory.
#include "platform/dos/bulk_storage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/dos/host/services.h"

namespace dos {
namespace {

struct Area {
  char* base = nullptr;
  size_t mapped = 0;  // whole pages
  uint32_t size = 0;
};

Area& TheArea() {
  static Area area;
  return area;
}

size_t WholePages(uint32_t bytes) {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (static_cast<size_t>(bytes) + page - 1) / page * page;
}

// The mapping made `wanted` bytes long (whole pages, 0 for none), its bytes kept as far as both
// reach; false, and nothing changed, when the host gives no more.
bool Remap(Area& area, size_t wanted) {
  if (wanted == area.mapped) return true;
  void* moved = nullptr;
  if (wanted == 0) {
    munmap(area.base, area.mapped);
  } else if (area.mapped == 0) {
    moved = mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  } else {
    moved = mremap(area.base, area.mapped, wanted, MREMAP_MAYMOVE);
  }
  if (moved == MAP_FAILED) return false;
  area.base = static_cast<char*>(moved);
  area.mapped = wanted;
  return true;
}

}  // namespace

bool host::ResizeBulkStorage(uint32_t bytes) {
  Area& area = TheArea();
  size_t kept_pages = area.mapped;
  if (!Remap(area, WholePages(bytes))) return false;
  // New pages come zeroed; the bytes past the old end in the pages kept may still hold what a
  // shrink left there, and the area grows as zeros.
  if (bytes > area.size) {
    std::memset(area.base + area.size, 0, std::min<size_t>(bytes, kept_pages) - area.size);
  }
  area.size = bytes;
  return true;
}

uint32_t host::BulkStorageSize() {
  return TheArea().size;
}

void WriteBulkStorage(uint32_t at, const void* bytes, uint16_t count) {
  std::memcpy(TheArea().base + at, bytes, count);
}

void ReadBulkStorage(uint32_t at, void* bytes, uint16_t count) {
  std::memcpy(bytes, TheArea().base + at, count);
}

}  // namespace dos
