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

}  // namespace pell
