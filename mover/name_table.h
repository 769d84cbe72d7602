// The NameTable: every collected name in the order of the listing, with whether the create
// step passed it over. Its entries live in the platform's bulk storage, a fixed record each, so
// that ten thousand names fit on DOS, where the data segment would hold a few hundred strings.
//
// The bulk storage is one area per process, and so there is one NameTable in use at a time:
// the run's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace pell {

// One collected name, exactly as the listing spelled it, blanks included.
struct NameEntry {
  std::string name;
  // The current directory already held a non-empty file of this name: it is left as it is, and
  // the source is kept so that the zero-byte file still stands somewhere.
  bool passed_over = false;
};

class NameTable {
 public:
  NameTable() = default;
  NameTable(std::initializer_list<NameEntry> entries);
  NameTable(NameTable&&) = default;
  NameTable& operator=(NameTable&&) = default;
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;

  // Adds a name at the end; when memory does not reach, error 14 "Out of string space".
  void push_back(const NameEntry& entry);
  void clear();
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  NameEntry operator[](size_t index) const;
  NameEntry front() const { return (*this)[0]; }
  NameEntry back() const { return (*this)[count_ - 1]; }
  void SetPassedOver(size_t index, bool passed_over);

 private:
  size_t count_ = 0;
  size_t capacity_ = 0;
};

}  // namespace pell
