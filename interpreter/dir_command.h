// DIR [spec] [/A[[:]attributes]] [/K] [/M]: the listing, in the layout of the personality.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "interpreter/output.h"
#include "interpreter/parse_line.h"
#include "interpreter/personality.h"
#include "platform/dos/files.h"

namespace interp {

struct DirOptions {
  // An entry is shown when it has every `required` attribute and none of the `excluded` ones.
  // Without /A hidden and system entries are left out.
  uint8_t required = 0;
  uint8_t excluded = dos::kAttrHidden | dos::kAttrSystem;
  bool without_header = false;  // NDOS /K
  bool without_footer = false;  // NDOS /M
};

// Applies one switch as written ("/A:-D-H-S", "/k"); returns the message for a switch that this
// personality does not take.
std::optional<std::string> ApplyDirSwitch(Personality personality, std::string_view switch_text,
                                          DirOptions& options);

bool IsShown(const DirOptions& options, uint8_t attributes);

void RunDir(Personality personality, const ParsedCommand& command, Output& output);

// The current drive's current directory as the prompt and the listing header show it: "D:\SUB".
std::string CurrentDirectoryShown();

}  // namespace interp
