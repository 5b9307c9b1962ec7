// Animation list reader.
#include "tools/zeptool/ztani.h"

#include <cstdlib>
#include <string>

// One number as the sequencer's reader takes it: optional blanks and sign,
// then decimal, octal after a leading 0, hexadecimal after 0x.
// The value is kept within lo..hi, as the sequencer keeps what it loads.
static bool read_number(const std::string& text, size_t& pos, long lo, long hi, int16_t& out) {
    const char* start = text.c_str() + pos;
    char* end = nullptr;
    long v = strtol(start, &end, 0);
    if (end == start) return false;
    pos += size_t(end - start);
    out = int16_t(v < lo ? lo : v > hi ? hi : v);
    return true;
}

void zt_ani_read(const uint8_t* data, size_t size, zt_ani& ani) {
    for (int i = 0; i < ZT_ANI_SLOTS; i++) {
        ani.sprite[i] = -1;
        ani.delay[i] = 0;
    }
    ani.lines = 0;
    // A text file: a NUL ends it, like the C reader it stands in for.
    std::string text;
    for (size_t i = 0; i < size && data[i]; i++) text.push_back(char(data[i]));
    size_t pos = 0;
    for (int slot = 0; slot < ZT_ANI_SLOTS; slot++) {
        int16_t s, d;
        if (!read_number(text, pos, -1, ZT_ANI_MAX, s) || !read_number(text, pos, 0, ZT_ANI_MAX, d)) break;
        ani.sprite[slot] = s;
        ani.delay[slot] = d;
        ani.lines++;
    }
}

std::vector<int> zt_ani_frames(const zt_ani& ani) {
    std::vector<int> frames;
    if (ani.sprite[0] != -1) frames.push_back(0);
    for (int slot = 1; slot < ZT_ANI_SLOTS && ani.sprite[slot] != -1; slot++) frames.push_back(slot);
    return frames;
}

std::string zt_ani_save(const zt_ani& ani) {
    std::string s;
    for (int slot = 0; slot < ZT_ANI_SLOTS; slot++)
        s += std::to_string(ani.sprite[slot]) + " " + std::to_string(ani.delay[slot]) + "\n";
    return s;
}

std::string zt_ani_text(const std::vector<std::pair<int, int>>& frames) {
    zt_ani ani;
    zt_ani_read(nullptr, 0, ani);
    for (size_t i = 0; i < frames.size() && i + 1 < size_t(ZT_ANI_SLOTS); i++) {
        ani.sprite[i + 1] = int16_t(frames[i].first);
        ani.delay[i + 1] = int16_t(frames[i].second);
    }
    return zt_ani_save(ani);
}
