// The screen and keyboard of the text console, stood in for by the host terminal.
#pragma once

#include <cstdint>

namespace video {

// BIOS keyboard as DOS 0Ch/07h uses it: throw away what was typed ahead, then wait for one key
// without echo; the terminal's settings are put back afterwards (also when a signal ends the
// process meanwhile). Returns the key's byte; 0 at the end of input.
uint8_t FlushAndReadKey();

}  // namespace video
