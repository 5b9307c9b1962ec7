// zeptool gif: an animation list played through as an animated GIF.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztani.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztgif.h"

// Frames held in memory at once are bounded; real sequences are far smaller.
static constexpr size_t GIF_MAX_PIXELS = size_t(256) << 20;

int zt_gif(const zt_args& args) {
    zt_options o;
    if (zt_parse(args, {"unit", "min-delay", "loop", "scale"}, {}, o)) return 2;
    if (o.pos.size() != 3) return zt_usage("gif needs SET.spr, SEQ.ani and OUT.gif");
    int64_t unit = 10;
    if (o.has("unit") && !zt_number(o.value("unit"), 0, 60000, unit))
        return zt_usage("--unit takes milliseconds from 0 to 60000");
    int64_t min_delay = 0, loop = 0, scale = 1;
    if (o.has("min-delay") && !zt_number(o.value("min-delay"), 0, 65535, min_delay))
        return zt_usage("--min-delay takes hundredths of a second from 0 to 65535");
    if (o.has("loop") && !zt_number(o.value("loop"), 0, 65535, loop))
        return zt_usage("--loop takes a count from 0 (for ever) to 65535");
    if (o.has("scale") && !zt_number(o.value("scale"), 1, 64, scale)) return zt_usage("--scale takes a number from 1 to 64");

    zt_set set;
    if (zt_load_set(o.pos[0], set)) return 1;
    std::vector<uint8_t> text;
    std::string err;
    if (!zt_readfile(o.pos[1], text, err)) return zt_fail("cannot read %s: %s", o.pos[1].c_str(), err.c_str());
    zt_ani ani;
    zt_ani_read(text.data(), text.size(), ani);
    if (!ani.lines) return zt_fail("%s: not an animation list", o.pos[1].c_str());
    const std::vector<int> slots = zt_ani_frames(ani);
    if (slots.empty()) return zt_fail("%s: the sequence is empty", o.pos[1].c_str());

    // A sprite number naming an empty slot shows an empty frame, as the preview does.
    auto sprite = [&](int slot) -> block { return set.slots[ani.sprite[slot]]; };
    int32_t w = 1, h = 1;
    for (int s : slots)
        if (block b = sprite(s)) {
            w = std::max(w, zt_width(b));
            h = std::max(h, zt_height(b));
        }
    const int64_t sw = int64_t(w) * scale, sh = int64_t(h) * scale;
    if (sw > 65535 || sh > 65535 || uint64_t(sw) * uint64_t(sh) * slots.size() > GIF_MAX_PIXELS)
        return zt_fail("%s: %zu frames of %lldx%lld are too many pixels for one GIF", o.pos[2].c_str(), slots.size(),
                       (long long)sw, (long long)sh);

    // Each frame drawn at the scale, every sprite pixel a scale x scale square.
    const size_t frame_size = size_t(sw) * size_t(sh);
    std::vector<uint8_t> pixels(frame_size * slots.size(), 0);
    std::vector<zt_gif_frame> frames;
    int short_frames = 0;
    for (size_t i = 0; i < slots.size(); i++) {
        uint8_t* frame = pixels.data() + i * frame_size;
        if (block b = sprite(slots[i]))
            for (int64_t y = 0; y < int64_t(zt_height(b)) * scale; y++) {
                const uint8_t* src = zt_pixels(b) + size_t(y / scale) * size_t(zt_width(b));
                uint8_t* dst = frame + size_t(y) * size_t(sw);
                for (int64_t x = 0; x < int64_t(zt_width(b)) * scale; x++) dst[x] = src[x / scale];
            }
        const int64_t ms = int64_t(ani.delay[slots[i]]) * unit;
        int64_t cs = std::min<int64_t>((ms + 5) / 10, 65535);
        if (cs < min_delay) cs = min_delay;
        if (cs < 2) short_frames++;
        frames.push_back({frame, uint16_t(cs)});
    }
    if (short_frames)
        zt_warn("%s: %d of %zu frames last under 2 hundredths of a second, which browsers and "
                "players show for a tenth; raise them with --min-delay 2",
                o.pos[2].c_str(), short_frames, frames.size());
    std::vector<uint8_t> out;
    if (!zt_gif_encode(int32_t(sw), int32_t(sh), set.pal, frames, uint16_t(loop), out, err))
        return zt_fail("%s: %s", o.pos[2].c_str(), err.c_str());
    return zt_writefile(o.pos[2], out) ? 0 : 1;
}
