// IFF picture files: FORM "ILBM" (bit planes) and "PBM " (a byte per pixel),
// uncompressed or ByteRun1.  All numbers big-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include "toolkit/formats/bytes.h"
#include "toolkit/zep5.h"

// The picture being read.
struct iff_info {
    int16_t width;
    int16_t height;
    int16_t rowlen;       // stored row length in bytes
    int16_t planes;
    char type[4];         // form type
    uint8_t compression;  // 0 none, else ByteRun1
    uint8_t masking;      // 1: each stored row carries a mask plane after the picture planes
};
extern iff_info fi;

// The "BMHD" chunk's 20 bytes.
struct iff_bmhd {
    uint16_t width, height;
    int16_t x, y;
    uint8_t planes, masking, compression, pad;
    uint16_t transparent;
    uint8_t xaspect, yaspect;
    int16_t pagewidth, pageheight;
};
constexpr size_t IFF_BMHD_SIZE = 20;

// A new block and the palette (6-bit), or null with the reason in *why.
block wloadiff(const char* name, uint8_t* palette, const char** why = nullptr);
// Reads the "BODY" rows into a block, or gives null with the reason in *why.
block unpackiff(byte_reader& file, iff_info& info, uint8_t* palette, const char** why = nullptr);
// Decodes ByteRun1 until at least length bytes are produced; returns how many
// were produced (only the first length are stored).
int32_t readline(uint8_t* row, byte_reader& file, int32_t length);
// One stored "ILBM" row as width colour indices in a new buffer (free() it),
// or null when it cannot be allocated.
uint8_t* planes2bytes(const uint8_t* row, const iff_info& info);

// 0, or 1 when the file cannot be created or written.
int16_t wsaveiff(const char* name, block b, const uint8_t* palette);
// Writes a compressed "PBM " picture; 0, or 3 when the row buffer cannot be had.
int16_t writeiff(byte_writer& file, int16_t width, int16_t height, block b, const uint8_t* palette);
// Writes one row in ByteRun1, packed to an even length without the no-op
// control byte 128 (an odd row gets one literal packet split in two).
void writeline(byte_writer& file, const uint8_t* row, int32_t length);

// Small helpers: byte order reversal, big-endian output, row copies.
uint32_t motr2intl(uint32_t v);
uint16_t motr2inti(uint16_t v);
void fputlong(uint32_t v, byte_writer& file);
void fputword(uint16_t v, byte_writer& file);
void getline(uint8_t* row, block b, int16_t y);
void putiffline(block b, const uint8_t* row, int16_t y);

block iff_decode(const uint8_t* data, size_t size, uint8_t* palette, const char** why = nullptr);
void bmhd_read(const uint8_t* src, iff_bmhd& h);
void bmhd_write(const iff_bmhd& h, uint8_t* dst);
