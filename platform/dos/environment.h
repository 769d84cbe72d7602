// The program's environment block.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// The environment block: entries "NAME=value", each ended by a NUL, then one more NUL.
std::string_view EnvironmentBlock();
// The first entry of the environment block that begins with `start` (as "COMSPEC="), without
// its NUL, and the block's length in bytes with the NUL that ends it: looked up where the block
// is, so that a program that needs no more of it never holds a copy (on DOS a block of up to
// 32 KiB beside the data).
std::optional<std::string> EnvironmentEntry(std::string_view start);
size_t EnvironmentLength();

}  // namespace dos
