// The picture formats the toolkit reads and writes, in one table, for the
// editor's picture menu and the companion tool.
#pragma once
#include <cstddef>
#include <cstdint>
#include "toolkit/formats/bytes.h"
#include "toolkit/zep5.h"

struct zep_picture_format {
    const char* ext;    // lower-case extension without the full stop
    const char* title;  // upper-case name of the format
    bool palette;       // whether the file carries a palette
    // Reads the file (or data library member): a new block, or null with the
    // reason in *why (when why is not null).  Formats with a palette fill it
    // (768 bytes, 6-bit), the others leave it alone.
    block (*load)(const char* name, uint8_t* palette, const char** why);
    // 0, or 1 when the file cannot be created or written.
    int16_t (*save)(const char* name, block b, const uint8_t* palette);
    // The same two on bytes in memory; the encoder gives exactly the bytes
    // the writer puts in the file.
    block (*decode)(const uint8_t* data, size_t size, uint8_t* palette, const char** why);
    void (*encode)(byte_writer& out, block b, const uint8_t* palette);
};

extern const zep_picture_format zep_picture_formats[];
extern const size_t zep_picture_format_count;

// The format whose extension the file name has (letter case ignored), or null.
const zep_picture_format* zep_picture_format_for(const char* name);
// The format with this extension, given without the full stop (letter case
// ignored), or null.
const zep_picture_format* zep_picture_format_ext(const char* ext);
