// Animated GIF in memory, through giflib.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct zt_gif_frame {
    const uint8_t* pixels;  // width x height indices of the whole picture
    uint16_t delay_cs;      // hundredths of a second
};

// Encodes frames of one size under one 256-entry global palette (6-bit
// components), looping forever.  Index 0 is transparent and each frame is
// cleared to it before the next, so every frame shows exactly its own pixels.
bool zt_gif_encode(int32_t width, int32_t height, const uint8_t* pal6, const std::vector<zt_gif_frame>& frames,
                   std::vector<uint8_t>& out, std::string& err);
