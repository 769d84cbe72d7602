// Bulk storage of the host DOS: ordinary memory, as much as the host gives (a scripted DOS can
// refuse to grow it).
#include <cstring>
#include <vector>

#include "platform/dos/memory.h"
#include "platform/dos/scripted/script.h"

namespace dos {
namespace {

std::vector<char>& Storage() {
  static std::vector<char> storage;
  return storage;
}

}  // namespace

bool ResizeBulkStorage(uint32_t bytes) {
  // A test stands in for a DOS without memory to spare; shrinking always works.
  if (bytes > Storage().size() && script::Intercept(script::Service::BulkStorage)) return false;
  Storage().resize(bytes);
  return true;
}

void WriteBulkStorage(uint32_t at, const void* bytes, uint16_t count) {
  std::memcpy(Storage().data() + at, bytes, count);
}

void ReadBulkStorage(uint32_t at, void* bytes, uint16_t count) {
  std::memcpy(bytes, Storage().data() + at, count);
}

}  // namespace dos
