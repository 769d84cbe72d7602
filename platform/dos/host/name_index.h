// Inside the host DOS only: what this process knows of the unusual spellings in a directory, so
// that a name that is not there can be told without reading the whole directory again.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos::host {

// The host names of `directory` that equal `key` (upper case) ignoring ASCII case and that are
// spelled neither `key` nor its lower case, in no particular order. Those two spellings are for
// the caller to try directly; every other entry the name could mean is here.
//
// The answer comes from an index of the directory, built by one scan once the directory has been
// asked about a few times (until then: nullopt, and the caller scans), and
// kept up to date by the kernel's notice of every entry created, removed or renamed in it (by
// this process or any other). nullopt when no such notice can be had for the directory (no
// inotify, a file system whose changes elsewhere the kernel does not see): the caller scans.
// `identity` is the directory's own stat. The notices are applied by RefreshNameIndexes, which a
// caller makes once before the questions of one lookup.
std::optional<std::vector<std::string>> UnusualSpellings(const std::string& directory,
                                                         const struct stat& identity,
                                                         std::string_view key);
// Applies every notice the kernel holds: each change completed before this call is in them.
void RefreshNameIndexes();

// A clock that moves on with every change an index hears of and every index built. An answer
// worked out from indexes at clock time T is still the answer as long as each index it used
// exists and has not changed since T.
uint64_t NameIndexClock();
// When the index of the directory (device, inode) last changed; nullopt when there is none.
std::optional<uint64_t> NameIndexChangedAt(uint64_t device, uint64_t inode);

// Whether a host name, equal to `key` ignoring case, is one of the spellings the index holds.
bool IsUnusualSpelling(std::string_view host_name, std::string_view key);

// A directory is indexed only once it has been asked about this often: a watch costs more than a
// scan to a process that asks once or twice and ends (an interpreter running one command pays
// for the watch's removal when it exits).
inline constexpr unsigned kQuestionsBeforeIndex = 4;

}  // namespace dos::host
