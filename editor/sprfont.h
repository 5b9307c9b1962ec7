// Sprite-to-font conversion: slots 0-127 become the glyphs of a font file.
#pragma once
#include <cstddef>
#include <cstdint>

// The largest font file whose offsets all fit in 16 bits.
constexpr size_t FONT_FILE_LIMIT = 65535;

// Writes the font file, reading each glyph back from the screen after
// drawing its sprite into the work box.  1 when written; 0 when the file
// cannot be written or the font would pass FONT_FILE_LIMIT bytes (then
// nothing is written and a message says why).
int16_t create_font(const char* name);
// The size the font file of the current slots 0-127 would have.
size_t font_file_size();
