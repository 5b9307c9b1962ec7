// zeptool gif: an animation list played through as an animated GIF.
#include <algorithm>
#include <cstring>

#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztani.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztgif.h"

// Frames held in memory at once are bounded; real sequences are far smaller.
static constexpr size_t GIF_MAX_PIXELS = size_t(256) << 20;

int zt_gif(const zt_args& args) {
    zt_options o;
    if (zt_parse(args, {"unit"}, {}, o)) return 2;
    if (o.pos.size() != 3) return zt_usage("gif needs SET.spr, SEQ.ani and OUT.gif");
    int64_t unit = 10;
    if (o.has("unit") && !zt_number(o.value("unit"), 0, 60000, unit))
        return zt_usage("--unit takes milliseconds from 0 to 60000");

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
    if (size_t(w) * size_t(h) * slots.size() > GIF_MAX_PIXELS)
        return zt_fail("%s: %zu frames of %dx%d are too many pixels for one GIF", o.pos[2].c_str(), slots.size(),
                       int(w), int(h));

    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * slots.size(), 0);
    std::vector<zt_gif_frame> frames;
    for (size_t i = 0; i < slots.size(); i++) {
        uint8_t* frame = pixels.data() + i * size_t(w) * size_t(h);
        if (block b = sprite(slots[i]))
            for (int32_t r = 0; r < zt_height(b); r++)
                memcpy(frame + size_t(r) * size_t(w), zt_pixels(b) + size_t(r) * size_t(zt_width(b)),
                       size_t(zt_width(b)));
        int64_t ms = int64_t(ani.delay[slots[i]]) * unit;
        frames.push_back({frame, uint16_t(std::min<int64_t>((ms + 5) / 10, 65535))});
    }
    std::vector<uint8_t> out;
    if (!zt_gif_encode(w, h, set.pal, frames, out, err)) return zt_fail("%s: %s", o.pos[2].c_str(), err.c_str());
    return zt_writefile(o.pos[2], out) ? 0 : 1;
}
