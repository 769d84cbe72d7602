// What std::unordered_map leaves to the library: the hash of a byte string and the choice of
// bucket counts. Any hash and any growth rule keep the container correct; these keep it fast:
// a well-mixed 64-bit hash, prime bucket counts, and growth by at least twice.
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace std {
namespace {

bool IsPrime(size_t n) {
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  for (size_t divisor = 3; divisor <= n / divisor; divisor += 2) {
    if (n % divisor == 0) return false;
  }
  return true;
}

// Elements that fit into `buckets` before the load factor is passed, short of overflow.
size_t ResizeThreshold(size_t buckets, float max_load_factor) {
  double threshold = std::floor(static_cast<double>(buckets) * max_load_factor);
  return threshold >= static_cast<double>(SIZE_MAX) ? SIZE_MAX : static_cast<size_t>(threshold);
}

}  // namespace

// FNV-1a over the bytes, started from the seed, then a final avalanche so that the low bits
// (which pick the bucket) depend on every byte.
size_t _Hash_bytes(const void* bytes, size_t length, size_t seed) {
  const unsigned char* byte = static_cast<const unsigned char*>(bytes);
  uint64_t mixed = 0xcbf29ce484222325ull ^ seed;
  for (size_t i = 0; i < length; ++i) {
    mixed ^= byte[i];
    mixed *= 0x100000001b3ull;
  }
  mixed ^= mixed >> 33;
  mixed *= 0xff51afd7ed558ccdull;
  mixed ^= mixed >> 33;
  return static_cast<size_t>(mixed);
}

size_t _Fnv_hash_bytes(const void* bytes, size_t length, size_t seed) {
  const unsigned char* byte = static_cast<const unsigned char*>(bytes);
  uint64_t mixed = seed;
  for (size_t i = 0; i < length; ++i) {
    mixed ^= byte[i];
    mixed *= 0x100000001b3ull;
  }
  return static_cast<size_t>(mixed);
}

namespace __detail {

// The smallest prime of at least n buckets; remembers how many elements they hold.
size_t _Prime_rehash_policy::_M_next_bkt(size_t n) const {
  size_t buckets = n < 2 ? 2 : n;
  while (!IsPrime(buckets) && buckets < SIZE_MAX) ++buckets;
  _M_next_resize = ResizeThreshold(buckets, _M_max_load_factor);
  return buckets;
}

// Whether n_elt elements and n_ins more need more than n_bkt buckets, and how many then.
pair<bool, size_t> _Prime_rehash_policy::_M_need_rehash(size_t n_bkt, size_t n_elt,
                                                        size_t n_ins) const {
  size_t wanted = n_elt + n_ins;
  if (wanted <= _M_next_resize) return {false, 0};
  double minimum = static_cast<double>(wanted) / _M_max_load_factor;
  if (minimum >= static_cast<double>(n_bkt)) {
    size_t grown = n_bkt > SIZE_MAX / _S_growth_factor ? SIZE_MAX : n_bkt * _S_growth_factor;
    size_t at_least = static_cast<size_t>(std::floor(minimum)) + 1;
    return {true, _M_next_bkt(at_least > grown ? at_least : grown)};
  }
  _M_next_resize = ResizeThreshold(n_bkt, _M_max_load_factor);
  return {false, 0};
}

}  // namespace __detail
}  // namespace std
