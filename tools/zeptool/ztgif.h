// Animated GIF in memory, through giflib.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct zt_gif_frame {
    const uint8_t* pixels;  // width x height indices of the whole picture
    uint16_t delay_cs;      // hundredths of a second
};

// Encodes frames of one size under one 256-entry global palette (6-bit
// components) with the loop count given (0: for ever).  Index 0 is
// transparent and each frame is cleared to it before the next, so every
// frame shows exactly its own pixels.
bool zt_gif_encode(int32_t width, int32_t height, const uint8_t* pal6, const std::vector<zt_gif_frame>& frames,
                   uint16_t loop, std::vector<uint8_t>& out, std::string& err);

// What a GIF file holds, read without decoding its pixels.
struct zt_gif_summary {
    int width = 0, height = 0;
    int frames = 0;
    int64_t total_cs = 0;      // the frames' delays added up
    int short_frames = 0;      // frames of delay 0 or 1
    int loop = -1;             // the loop count, -1 when the file has none
    bool global_palette = false;
};
// True when the bytes start like a GIF.
bool zt_gif_signature(const uint8_t* data, size_t size);
// False with the reason for a damaged file.
bool zt_gif_describe(const uint8_t* data, size_t size, zt_gif_summary& info, std::string& err);

// A GIF's frames composed as a browser shows them: each image drawn over
// what the ones before it left (its transparent index showing through),
// then its area kept, cleared to transparent or restored to what was there
// before it, as its disposal says.
struct zt_gif_movie {
    int32_t width = 0, height = 0;
    uint8_t table[768] = {};  // the global colour table, or the first image's own (8 bits)
    int table_entries = 0;
    bool local_tables = false;  // some image has a colour table of its own
    int transparent = -1;       // the first transparent index given
    bool cut_short = false;     // the file ends inside an image; the frames before it are kept
    struct frame {
        uint16_t delay_cs = 0;
        std::vector<uint8_t> rgba;   // width x height, alpha 0 or 255
        std::vector<uint8_t> index;  // the colour index each opaque pixel was drawn with
    };
    std::vector<frame> frames;
};
// Decodes at most max_frames frames; false with the reason for a file that
// gives none.  The frames held at once are capped.
bool zt_gif_decode(const uint8_t* data, size_t size, size_t max_frames, zt_gif_movie& movie, std::string& err);
