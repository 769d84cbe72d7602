// The state of one run: everything the run sequence owns from the first step to the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mover/name_table.h"
#include "mover/run_options.h"
#include "platform/dos/directory.h"

namespace pell {

// The one point in which the two deliverables differ: the listing they ask for and read.
enum class ListingDialect { Plain, Ndos };

// What an entry point fixes when it is built.
struct Deliverable {
  std::string_view program_name;  // "PELLAXO" or "PELLUXO"
  ListingDialect dialect = ListingDialect::Plain;
};

struct RunState {
  Deliverable deliverable;
  RunOptions options;
  std::string target_directory;
  std::string composed_command;   // scratch: every command is composed here before it is run
  std::string last_listing_line;  // scratch: the line of the listing file read last
  // The NameTable grows with the listing, so that every zero-byte file is collected however many
  // there are, as far as memory reaches; nothing is ever stored outside it.
  NameTable name_table;
  // The names collected from the listing (NameTable entries filled): the bound of both phases.
  uint32_t collected_count = 0;
  // The names really moved: the empty file stands here and the source was gone after its delete
  // command. This is the number the count line prints (as the single-precision value it was).
  uint32_t files_moved = 0;
  // Whether a collected file still stands in the source after the delete phase (its delete
  // refused, its name passed over, its source changed): the run did not do its whole job.
  bool files_left = false;
  // The source directory as the listing saw it: a delete goes out only for a file that still
  // stands in this very directory, however its path is spelled by then.
  dos::FileIdentity source_identity;
};

// The numbered steps of the run that can fail; an error report names the step and the call.
inline constexpr uint8_t kStepReadTarget = 1;
inline constexpr uint8_t kStepListing = 6;
inline constexpr uint8_t kStepCollect = 9;
inline constexpr uint8_t kStepRemoveListing = 10;
inline constexpr uint8_t kStepCreatePhase = 13;
inline constexpr uint8_t kStepDeletePhase = 16;
inline constexpr uint8_t kStepEnd = 21;

}  // namespace pell
