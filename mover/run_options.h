// What the command line asks of a run besides its source directory. The Linux build reads
// `--dry-run` and `--verbose` from the front of the command tail; on DOS no option exists and a
// run is always the plain one.
#pragma once

#include <cstddef>

namespace pell {

struct RunOptions {
  // The listing is made, read and removed as in a run; then each name is told as it would move
  // or be passed over, and nothing is created or deleted.
  bool dry_run = false;
  // Each file that moves and each name passed over, with the reason, on standard error.
  bool verbose = false;
  // The bytes at the start of the command tail the options took; the rest is the source.
  size_t tail_taken = 0;
};

// Whether this build reads options at all. On DOS the command tail is only ever the source
// directory, and so the code that serves the options is left out of the program there.
#ifdef PELL_RUN_OPTIONS
inline constexpr bool kRunOptionsBuilt = true;
#else
inline constexpr bool kRunOptionsBuilt = false;
#endif

inline bool IsDryRun(const RunOptions& options) {
  return kRunOptionsBuilt && options.dry_run;
}
inline bool IsVerbose(const RunOptions& options) {
  return kRunOptionsBuilt && options.verbose;
}

}  // namespace pell
