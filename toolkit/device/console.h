// The 80x25 text console shown in text mode 3.
#pragma once
#include <cstdint>

void console_clear();
void console_write(const char* s);
// Glyphs for the console: 128 codes of 8 rows, bit 7 leftmost.
void console_set_font(const uint8_t (*glyphs)[8]);
// Renders the console as a 640x400 indexed image (colour 0 background,
// colour 7 text) with its 16-colour palette; changes a counter on each write.
const uint8_t* console_image(const uint8_t** palette);
uint32_t console_version();
// The text as lines, for tests.
const char* console_line(int row);
