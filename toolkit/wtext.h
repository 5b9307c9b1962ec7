// Text on the current surface in the built-in 8x8 set or a loaded font,
// formatted output, measuring, the blinking text cursor and font files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/zep5.h"

// A font is a whole font file in one allocation; null = the built-in set.
typedef uint8_t* wfont;

// Text state.
extern int16_t fore;      // glyph pixel colour (low byte)
extern int16_t back;      // background pixel colour (low byte)
extern int16_t trans;     // 0 glyph pixels only, 1 background only, else both
extern int16_t grid;      // 1: built-in text placed on an 8x8 cell grid
extern int16_t xc, yc;    // pen position
extern int16_t cstart, cend;  // text cursor bar rows, relative to yc
extern int16_t curspeed;  // keyboard polls per half blink

// Built-in set: 128 glyphs of 8 row bytes, bit 7 the leftmost pixel.
extern const uint8_t (*const wfont8x8)[8];
// The glyph the built-in set shows for codes 128-255.
extern const uint8_t* const wfont8x8_unknown;

// Font file layout.
constexpr int WFONT_SIGNATURE_SIZE = 15;
constexpr int WFONT_TABLE_FIELD = 15;   // offset of the 16-bit table offset
constexpr int WFONT_FIRST_GLYPH = 17;
constexpr int WFONT_CHARS = 128;
constexpr int WFONT_MAX_SIDE = 64;
extern const char wfont_signature[WFONT_SIGNATURE_SIZE + 1];  // "ZEP Font File  "

int16_t woutchar(int16_t code, int16_t x, int16_t y, wfont font);
void wouttextxy(int16_t x, int16_t y, wfont font, const char* text);
void zepprintf(int16_t x, int16_t y, wfont font, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void wtextcolor(uint8_t colour);
void wtextbackground(uint8_t colour);
void wtexttransparent(int16_t mode);
void wtextgrid(int16_t flag);
void wsetcursor(int16_t start, int16_t end);
void wflashcursor();
int16_t wgettextwidth(const char* text, wfont font);
int16_t wgettextheight(const char* text, wfont font);

// Loads a font file whole (from the data library when one is set).  Null
// when the file cannot be opened, memory runs out, or the file is not a
// well-formed font (a table or glyph record reaching past its end, a glyph
// wider or taller than 64).
wfont wloadfont(const char* name);
void wfreefont(wfont font);

// 1 when size bytes at data form a font every text routine can read
// without going past its end.
int16_t wfontvalid(const uint8_t* data, size_t size);
// Copies a well-formed font from memory into a new font; null otherwise.
wfont wfontfrommemory(const uint8_t* data, size_t size);

// Builds a font file: glyph n is made from block glyphs[n] (null = no
// glyph), its non-zero pixels the glyph pixels, at most 64x64 from its
// top-left corner.  Records follow in code order, then the table.
void wfontencode(const block glyphs[WFONT_CHARS], std::vector<uint8_t>& out);
// Writes such a font file; 1 ok, 0 when it cannot be created or written.
int16_t wsavefont(const char* name, const block glyphs[WFONT_CHARS]);
