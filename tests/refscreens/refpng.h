// Reading and comparing the headless host's palettised shots.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ref_picture {
    int width = 0, height = 0;
    std::array<uint8_t, 768> palette{};  // 8-bit components, entries past the file's count zero
    int colours = 0;                     // entries in the file's palette
    std::vector<uint8_t> indices;        // width * height, row by row
};

// Reads an 8-bit palettised PNG exactly as stored (no transforms).
// Returns false with a reason for anything else.
bool ref_read_png(const std::string& path, ref_picture& out, std::string& why);

// Describes how two pictures differ ("" when they are the same): the size,
// the palette entries and the pixels that differ, with the first of each.
std::string ref_compare(const ref_picture& actual, const ref_picture& expected);
