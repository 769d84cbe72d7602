// The message a command prints when the DOS search for its files is refused.
#pragma once

#include <string_view>

#include "platform/dos/dos_types.h"

namespace interp {

std::string_view SearchErrorMessage(dos::DosError error);

}  // namespace interp
