// PAK picture files: a block compressed row by row in count/value packets.
#pragma once
#include <cstddef>
#include <cstdint>
#include "toolkit/formats/bytes.h"
#include "toolkit/zep5.h"

// 0, or 1 when the file cannot be created or written.
int16_t wsavepak(const char* name, block b);
// A new block, or null with the reason in *why.
block wloadpak(const char* name, const char** why = nullptr);

block pak_decode(const uint8_t* data, size_t size, const char** why = nullptr);
void pak_encode(byte_writer& out, block b);
// Encodes one row of width pixels as packets.
void pak_encode_row(byte_writer& out, const uint8_t* row, int32_t width);
