// Truecolour pixels to palette indices.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Maps RGBA pixels to indices of a 6-bit palette.  Alpha under 128 gives
// index 0.  Any other pixel takes the lowest index from first_opaque on
// whose colour, written in 8 bits (c << 2 | c >> 4), is the pixel's exactly,
// or index 0 when only it matches; with nearest, a colour without a match
// is cut to 6 bits (v >> 2) and takes the palette's nearest colour from
// first_opaque on, by the toolkit's remapping rule.  Without nearest,
// unmatched colours fail, err listing the first few and how many there are.
bool zt_map_truecolour(const uint8_t* rgba, size_t pixels, const uint8_t* pal6, int first_opaque, bool nearest,
                       std::vector<uint8_t>& out, std::string& err);
