// The listing of the target directory: the command that writes DIR1.LST, the rules that cut it
// into lines and pick out the zero-byte files, and its removal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "failure/error_numbers.h"
#include "mover/listing_reader.h"
#include "mover/run_state.h"
#include "platform/dos/dos_types.h"

namespace pell {

// The zero-size test of the dialect: Plain columns 20-22, Ndos columns 19-21 read "  0".
bool PassesZeroSizeTest(ListingDialect dialect, std::string_view line);
// The name rule of the dialect. Plain: the non-blank characters of columns 1-8, ".", columns
// 10-12 as they stand. Ndos: columns 1-12 as they stand.
std::string NameFromLine(ListingDialect dialect, std::string_view line);

// Checks, before the listing command and once it could be composed, what keeps the run from
// starting it, and returns that error, if any (the current directory has no DOS form that names
// it, or the target is no directory: 76; the target is the current directory, by its identity
// or, from DOS 3.0 on, because a file made here under a name DOS makes up is seen through it:
// 77; that file cannot be made: the create's error; DIR1.LST already stands here and would be
// overwritten and deleted: 58). Notes the source directory's identity.
std::optional<ErrorNumber> RunListingGuards(RunState& state);

// The listing step: the guards, the claim of DIR1.LST (made empty with create new file, removed by
// every end while it is still the run's own), then the listing command through the interpreter.
void RunListingCommand(RunState& state);
// The collect step: reads DIR1.LST on file channel 1 and fills the NameTable and the collected
// count. A listing that is not whole (its interpreter did not end normally, or the source holds
// more zero-byte files than it names) ends the run with 53, as one that could not be written.
void CollectZeroByteNames(RunState& state);
// The removal of the listing file: has the interpreter delete DIR1.LST.
void RemoveListingFile(RunState& state);

}  // namespace pell
