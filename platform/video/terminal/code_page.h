// Inside the video layer only: the glyphs of the DOS screen font.
#pragma once

#include <cstdint>
#include <string>

namespace video::code_page {

// Appends the UTF-8 form of the code page 437 glyph that the DOS screen shows for `byte`.
void AppendGlyph(std::string& out, uint8_t byte);

}  // namespace video::code_page
