// Core types shared by every toolkit module.
#pragma once
#include <cstdint>
#include <cstddef>

// A block is one allocation: 16-bit width, 16-bit height (little-endian),
// width*height colour indices row by row, one spare byte.  Null = the screen.
typedef uint8_t* block;

// Largest picture any loader accepts, in either dimension.
constexpr int32_t ZEP_MAX_PICTURE_SIDE = 16384;
// Largest file any loader reads into memory.
constexpr size_t ZEP_MAX_FILE_BYTES = 512u * 1024u * 1024u;

// Identification record carried by every toolkit module.
struct zep_ident {
    char tag[8];
    char name[12];
    float version;
};
#define ZEP_MODULE_ID(modname)                                                             \
    [[maybe_unused]] static const volatile zep_ident zep_module_ident = {                 \
        {'Z', 'A', 'D', 'I', 'R', 'I', 'Z', 'A'}, modname, 1.0f}
