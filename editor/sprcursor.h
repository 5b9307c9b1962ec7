// The cursor designer: two 16x16 sprites become a mouse pointer that can be
// tried on a test panel and written out as C source text.
#pragma once
#include <cstdint>
#include <string>

#include "toolkit/zep5.h"

constexpr int CURSOR_WORDS = 32;  // 16 screen-mask rows, then 16 cursor-mask rows

// The command: masks from the current and the next slot, the test panel,
// and "S" to save the source text.
void mouseshapemenu();
// The pointer shape of two 16x16 blocks: the screen mask has a bit where
// the mask sprite is colour 0, the cursor mask where the picture sprite is
// not; bit 15 is the leftmost pixel.  0 when either is missing or not 16x16.
int16_t cursormasks(block picture, block mask, uint16_t shape[CURSOR_WORDS]);
// The source text "unsigned cursor1[32] = {" ... "};" of a shape.
std::string cursorsource(const uint16_t shape[CURSOR_WORDS]);
// Writes that text to a file; 1 ok, 0 when it cannot be written.
int16_t savecursorsource(const char* name, const uint16_t shape[CURSOR_WORDS]);
