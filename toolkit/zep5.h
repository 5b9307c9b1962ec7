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

// Whether n bytes at a and b are the same, compared 32 bytes at a step with
// no branch inside a step: the browser build's memcmp goes byte by byte,
// and this compiles to wide compares on every target.
inline bool zep_same_bytes(const void* a, const void* b, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(a);
    const uint8_t* q = static_cast<const uint8_t*>(b);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t x[4], y[4];
        __builtin_memcpy(x, p + i, 32);
        __builtin_memcpy(y, q + i, 32);
        if ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) return false;
    }
    for (; i < n; i++)
        if (p[i] != q[i]) return false;
    return true;
}

// Identification record carried by every toolkit module.
struct zep_ident {
    char tag[8];
    char name[12];
    float version;
};
#define ZEP_MODULE_ID(modname)                                                             \
    [[maybe_unused]] static const volatile zep_ident zep_module_ident = {                 \
        {'Z', 'A', 'D', 'I', 'R', 'I', 'Z', 'A'}, modname, 1.0f}
