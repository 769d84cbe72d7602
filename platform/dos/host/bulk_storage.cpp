// Bulk storage of the host DOS: ordinary memory, as much as the host gives.
#include "platform/dos/bulk_storage.h"

#include <cstring>
#include <vector>

#include "platform/dos/host/services.h"

namespace dos {
namespace {

std::vector<char>& Storage() {
  static std::vector<char> storage;
  return storage;
}

}  // namespace

bool host::ResizeBulkStorage(uint32_t bytes) {
  Storage().resize(bytes);
  return true;
}

uint32_t host::BulkStorageSize() {
  return static_cast<uint32_t>(Storage().size());
}

void WriteBulkStorage(uint32_t at, const void* bytes, uint16_t count) {
  std::memcpy(Storage().data() + at, bytes, count);
}

void ReadBulkStorage(uint32_t at, void* bytes, uint16_t count) {
  std::memcpy(bytes, Storage().data() + at, count);
}

}  // namespace dos
