// 8-bit palettised PNG in memory, through libpng.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded palettised PNG: indices row by row and the palette with 6-bit
// components (entries beyond the file's are black).
struct zt_png_image {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t pal[768] = {};
    int entries = 0;  // palette entries the file holds
};

// true when the bytes start with the PNG signature.
bool zt_png_signature(const uint8_t* data, size_t size);
// Decodes a palettised PNG of any bit depth up to 8; anything else, and a
// damaged file, fails with the reason in err.
bool zt_png_decode(const uint8_t* data, size_t size, zt_png_image& img, std::string& err);
// Encodes width x height indices as an 8-bit palettised PNG whose palette is
// the first entries of pal6 (6-bit components) in their order; with
// transparent0, index 0 is fully transparent (tRNS).
bool zt_png_encode(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* pal6, int entries,
                   bool transparent0, std::vector<uint8_t>& out, std::string& err);
