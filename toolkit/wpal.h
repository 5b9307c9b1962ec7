// Palettes: the display palette, remapping between palettes, palette files,
// fades and the dissolve.
#pragma once
#include <cstdint>

#include "toolkit/zep5.h"

// A palette is 256 entries of red, green, blue, each 0-63: 768 bytes.
constexpr int WPAL_BYTES = 768;

// Stores an entry, each component clamped to 0-63; the display is untouched.
void wsetrgb(uint8_t index, int16_t red, int16_t green, int16_t blue, uint8_t* pal);
// Entries start..end (inclusive) to and from the display palette.
void wsetpalette(uint8_t start, uint8_t end, const uint8_t* pal);
void wreadpalette(uint8_t start, uint8_t end, uint8_t* pal);
// Recolours every pixel of b (null = the whole current surface) drawn for
// source so that it looks as close as possible under target.
void wremap(const uint8_t* source, block b, const uint8_t* target);
// Fills the 256-entry table: index i of source -> nearest index of target.
void wremaptable(const uint8_t* source, const uint8_t* target, uint8_t* table);

// Reads a palette file (from the data library when one is set); a missing
// file ends the program.
void wloadpalette(const char* name, uint8_t* pal);
// Writes the 768 bytes; 1 ok, 0 when the file cannot be created or written.
int16_t wsavepalette(const char* name, const uint8_t* pal);

// Fades of the display over 64 steps, speed milliseconds each; every step is
// shown at the next display frame.
void wfade_out(uint8_t start, uint8_t end, int16_t speed, const uint8_t* pal);
void wfade_in(uint8_t start, uint8_t end, int16_t speed, const uint8_t* pal);
void wfade_between(uint8_t start, uint8_t end, int16_t speed, uint8_t* working, const uint8_t* target);
// Single steps on arrays; the display is untouched.
void wfade_out_once(uint8_t start, uint8_t end, uint8_t* pal);
void wfade_in_once(uint8_t start, uint8_t end, const uint8_t* target, uint8_t* working);
void wfade_between_once(uint8_t start, uint8_t end, uint8_t* working, const uint8_t* target);

// Replaces the current surface's picture by source's (same size), one
// position of every 16x16 cell per step, in the order of pattern: a count N
// then N pairs (x offset, y offset), offsets 0-15.
void wdissolve(block source, const int16_t* pattern, int16_t speed);

// The diagonal sweep: 256, then every cell position by anti-diagonals from
// the top-right corner to the bottom-left, each with y ascending.
constexpr int WDISSOLVE_VALUES = 513;
void wmakedissolve(int16_t* pattern);
