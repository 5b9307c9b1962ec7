// PCX picture files: 8-bit pixels compressed line by line, palette at the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include "toolkit/formats/bytes.h"
#include "toolkit/zep5.h"

// The 128-byte PCX header.  One record serves the reader and the writer.
struct pcc_header {
    uint8_t manufacturer;
    uint8_t version;
    uint8_t encoding;
    uint8_t bitsperpixel;
    uint16_t xmin, ymin, xmax, ymax;
    uint16_t hres, vres;
    uint8_t palette16[48];
    uint8_t reserved;
    uint8_t planes;
    uint16_t bytesperline;
    uint16_t paletteinfo;
    uint8_t filler[58];
};
constexpr size_t PCX_HEADER_SIZE = 128;
// Starts with the template values; holds the header of the last PCX file read.
extern pcc_header pccHeader;
// The template the record starts with.
extern const pcc_header pcx_template;

// 0, or 1 when the file cannot be created or written.
int16_t wsavepcx(const char* name, block b, const uint8_t* palette);
// A new block and the palette (6-bit), or null with the reason in *why.
block wloadpcx(const char* name, uint8_t* palette, const char** why = nullptr);

// Encodes one line of length pixels.
void writepcxline(const uint8_t* pixels, byte_writer& file, int32_t length);
// The masks the line writer codes 64 pixels from (px[64] is read too): bit k
// of equal is set where pixel k equals pixel k + 1, bit k of high where
// pixel k is 192 or more.  pcx_pixel_masks uses the machine's vector
// instructions where it has them; the portable form only word arithmetic.
void pcx_pixel_masks(const uint8_t* px, uint64_t* equal, uint64_t* high);
void pcx_pixel_masks_portable(const uint8_t* px, uint64_t* equal, uint64_t* high);
// Decodes one line of length pixels; returns how many the data gave (the
// rest of the line is set to 0).
int32_t readpcxline(uint8_t* pixels, byte_reader& file, int32_t length);

block pcx_decode(const uint8_t* data, size_t size, uint8_t* palette, const char** why = nullptr);
void pcx_encode(byte_writer& out, block b, const uint8_t* palette);
void pcx_header_read(const uint8_t* src, pcc_header& h);
void pcx_header_write(const pcc_header& h, uint8_t* dst);
