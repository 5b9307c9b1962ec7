// BLK picture files: a block's image as it lies in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include "toolkit/formats/bytes.h"
#include "toolkit/zep5.h"

// 0, or 1 when the file cannot be created or written.
int16_t wsaveblock(const char* name, block b);
// A new block, or null with the reason in *why.
block wloadblock(const char* name, const char** why = nullptr);

block blk_decode(const uint8_t* data, size_t size, const char** why = nullptr);
void blk_encode(byte_writer& out, block b);
// A whole BLK file read into a malloc'd buffer with a spare zero byte after
// it is already a block: when it holds exactly one picture's bytes the
// buffer is returned as the block (free it with wfreeblock), else null and
// the buffer stays the caller's, for blk_decode.
block blk_adopt(uint8_t* file, size_t size);
