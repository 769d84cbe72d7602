// NameTable records: a length byte, a flag byte and the name, 16 bytes in all. A listing line
// yields at most 12 characters of name (NAME.EXT), so every name fits its record.
#include "mover/name_table.h"

#include <algorithm>

#include "failure/ends.h"
#include "failure/error_numbers.h"
#include "platform/dos/bulk_storage.h"

namespace pell {
namespace {

constexpr size_t kRecordBytes = 16;
constexpr size_t kLongestName = kRecordBytes - 2;
constexpr uint8_t kPassedOver = 0x01;
// The storage grows by this many records at a time, so that most names cost no resize.
constexpr size_t kGrowthRecords = 64;

struct Record {
  uint8_t length = 0;
  uint8_t flags = 0;
  char name[kLongestName] = {};
};
static_assert(sizeof(Record) == kRecordBytes);

uint32_t RecordAddress(size_t index) {
  return static_cast<uint32_t>(index * kRecordBytes);
}

Record ReadRecord(size_t index) {
  Record record;
  dos::ReadBulkStorage(RecordAddress(index), &record, kRecordBytes);
  return record;
}

void WriteRecord(size_t index, const Record& record) {
  dos::WriteBulkStorage(RecordAddress(index), &record, kRecordBytes);
}

}  // namespace

NameTable::NameTable(std::initializer_list<NameEntry> entries) {
  clear();
  for (const NameEntry& entry : entries) push_back(entry);
}

void NameTable::push_back(const NameEntry& entry) {
  if (count_ == capacity_) {
    size_t wanted = capacity_ + kGrowthRecords;
    if (!dos::ResizeBulkStorage(RecordAddress(wanted))) RaiseError(ErrorNumber::OutOfStringSpace);
    capacity_ = wanted;
  }
  Record record;
  record.length = static_cast<uint8_t>(std::min(entry.name.size(), kLongestName));
  record.flags = entry.passed_over ? kPassedOver : 0;
  std::copy_n(entry.name.data(), record.length, record.name);
  WriteRecord(count_++, record);
}

void NameTable::clear() {
  count_ = 0;
  capacity_ = 0;
  (void)dos::ResizeBulkStorage(0);
}

NameEntry NameTable::operator[](size_t index) const {
  Record record = ReadRecord(index);
  return NameEntry{std::string(record.name, record.length), (record.flags & kPassedOver) != 0};
}

void NameTable::SetPassedOver(size_t index, bool passed_over) {
  Record record = ReadRecord(index);
  record.flags = passed_over ? kPassedOver : 0;
  WriteRecord(index, record);
}

}  // namespace pell
