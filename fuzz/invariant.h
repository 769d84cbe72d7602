// A broken invariant in a fuzz target names its line, then aborts so that libFuzzer records the
// input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void RequireAt(bool condition, int line) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken at line %d\n", line);
  std::abort();
}
#define Require(condition) RequireAt((condition), __LINE__)
