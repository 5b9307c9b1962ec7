// CEL picture files: a 32-byte header, a 6-bit palette, raw pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include "toolkit/formats/bytes.h"
#include "toolkit/zep5.h"

constexpr uint16_t CEL_SIGNATURE = 0x9119;
constexpr size_t CEL_HEADER_SIZE = 32;

// 0, or 1 when the file cannot be created or written.
int16_t wsavecel(const char* name, block b, const uint8_t* palette);
// A new block and the palette, or null (the palette then unchanged) with the
// reason in *why.
block wloadcel(const char* name, uint8_t* palette, const char** why = nullptr);

block cel_decode(const uint8_t* data, size_t size, uint8_t* palette, const char** why = nullptr);
void cel_encode(byte_writer& out, block b, const uint8_t* palette);
