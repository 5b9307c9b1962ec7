// 8-bit palettised PNG in memory; any PNG in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded PNG.  A palettised one gives indices row by row and the palette
// with 6-bit components (and as the file has it, in 8 bits; entries beyond
// the file's are black); any other gives red, green, blue and alpha for each
// pixel instead (greyscale widened, 16 bits cut to 8, alpha 255 without one).
struct zt_png_image {
    int32_t width = 0, height = 0;
    bool indexed = true;
    std::vector<uint8_t> pixels;  // indexed: one byte a pixel
    std::vector<uint8_t> rgba;    // otherwise: four bytes a pixel
    uint8_t pal[768] = {};
    uint8_t pal8[768] = {};
    int entries = 0;  // palette entries the file holds
    int colour_type = 3, depth = 8;
};

// true when the bytes start with the PNG signature.
bool zt_png_signature(const uint8_t* data, size_t size);
// Decodes a PNG of any colour type and depth; a damaged file fails with the
// reason in err.
bool zt_png_decode(const uint8_t* data, size_t size, zt_png_image& img, std::string& err);
// Encodes width x height indices as an 8-bit palettised PNG whose palette is
// the first entries of pal6 (6-bit components) in their order; with
// transparent0, index 0 is fully transparent (tRNS).
bool zt_png_encode(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* pal6, int entries,
                   bool transparent0, std::vector<uint8_t>& out, std::string& err);

// Encodes width x height bytes as an 8-bit greyscale PNG: each pixel's
// grey level is its byte (an index map for shaders).
bool zt_png_encode_grey(const uint8_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>& out,
                        std::string& err);

// The PNG colour type's name ("RGB", "greyscale with alpha", ...).
const char* zt_png_type_name(int colour_type);
