// BMP picture files: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed,
// run-length (8 and 4 bits) or with bit-field masks (16 and 32 bits), with
// the 40-byte (or longer) information header or the 12-byte one of the
// oldest files.  Written as uncompressed 8-bit pictures.
#pragma once
#include <cstddef>
#include <cstdint>
#include "toolkit/formats/bytes.h"
#include "toolkit/zep5.h"

// The 54-byte header: the file header and the 40-byte information header.
struct bmp_header {
    char signature[2];
    uint32_t filesize;
    uint32_t reserved;
    uint32_t dataoffset;
    uint32_t infosize;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitcount;
    uint32_t compression;
    uint32_t imagesize;
    int32_t xres, yres;
    uint32_t colorsused;
    uint32_t colorsimportant;
};
constexpr size_t BMP_HEADER_SIZE = 54;
// Header of the BMP file read last.
extern bmp_header bmp;
// Bit masks that pick pixels 0 to 7 of a byte of a 1-bit row.
extern const uint8_t masktable[8];

// A new block and the palette, or null with the reason in *why.  Palette
// entries 0 and 1 are set to black and white before anything else.
block wloadbmp(const char* name, uint8_t* palette, const char** why = nullptr);
// 0, or 1 when the file cannot be created or written.
int16_t wsavebmp(const char* name, block b, const uint8_t* palette);

// Convert one stored row of 1, 4 or 24 bits per pixel into width 8-bit pixels.
void mono2vga(uint8_t* pixels, const uint8_t* row, int32_t width);
void ega2vga(uint8_t* pixels, const uint8_t* row, int32_t width);
void rgb2vga(uint8_t* pixels, const uint8_t* row, int32_t width);
// Copies the block's width pixels from row into block row y.
void storeline(block b, const uint8_t* row, int16_t y);

// Stored row length in bytes for a width and depth (0 for a depth not read).
size_t bmp_rowlength(int32_t width, int32_t bits);
block bmp_decode(const uint8_t* data, size_t size, uint8_t* palette, const char** why = nullptr);
void bmp_encode(byte_writer& out, block b, const uint8_t* palette);
void bmp_header_read(const uint8_t* src, bmp_header& h);
void bmp_header_write(const bmp_header& h, uint8_t* dst);
