// The text-string limits: the longest string, and the one string area all strings share.
#include "failure/string_space.h"

#include <algorithm>

#include "failure/end_state.h"
#include "failure/ends.h"
#include "failure/error_numbers.h"

namespace pell {
namespace {

size_t& StringBytesInUse() {
  return ending::State().string_bytes;
}

}  // namespace

void CheckStringLength(size_t length) {
  if (length > kMaxStringLength) RaiseError(ErrorNumber::IllegalFunctionCall);
}

void ChargeStringSpace(size_t bytes) {
  size_t& in_use = StringBytesInUse();
  if (bytes > kStringAreaBytes - in_use) RaiseError(ErrorNumber::OutOfStringSpace);
  in_use += bytes;
}

void ReleaseStringSpace(size_t bytes) {
  size_t& in_use = StringBytesInUse();
  in_use -= std::min(bytes, in_use);
}
}  // namespace pell
