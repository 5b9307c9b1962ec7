// Truecolour pixels to palette indices, each distinct colour looked up once.
#include "tools/zeptool/ztcolour.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "tools/zeptool/ztfiles.h"

namespace {

// Turns each opaque pixel into a palette index, first by an exact match and then, when asked, by
// the closest colour. The map in zt_map_truecolour keeps the answer for each colour met, so the
// palette scans run once a colour and not once a pixel. This marker is one above the largest
// index, 255, which is why indices travel as uint32_t until they are stored.
constexpr uint32_t UNMATCHED = 0x100;

uint32_t exact(uint32_t rgb, const uint8_t* pal6, int first_opaque) {
    uint32_t found = UNMATCHED;
    for (int j = 255; j >= 0; j--) {
        const uint8_t* e = pal6 + j * 3;
        const uint32_t c = uint32_t(zt_to8(e[0])) << 16 | uint32_t(zt_to8(e[1])) << 8 | zt_to8(e[2]);
        // Going down, a match from first_opaque on overwrites the one before, so the lowest wins.
        // With first_opaque 1 and the colour at 0, 5 and 9, found goes to 9, then 5, and stays
        // there, since an index below first_opaque counts only when nothing else matched.
        if (c == rgb && (j >= first_opaque || found == UNMATCHED)) found = uint32_t(j);
    }
    return found;
}

// The toolkit's rule: the least sum of component differences, the lowest
// index among equals.
uint32_t nearest_index(uint32_t rgb, const uint8_t* pal6, int first_opaque) {
    const int s[3] = {int(zt_to6(uint8_t(rgb >> 16))), int(zt_to6(uint8_t(rgb >> 8))), int(zt_to6(uint8_t(rgb)))};
    int best = 1 << 30;
    uint32_t index = uint32_t(first_opaque);
    for (int j = first_opaque; j < 256; j++) {
        const uint8_t* t = pal6 + j * 3;
        const int d = abs(s[0] - t[0]) + abs(s[1] - t[1]) + abs(s[2] - t[2]);
        // Strictly less: with <= a tie would go to the highest index.
        if (d < best) {
            best = d;
            index = uint32_t(j);
        }
    }
    return index;
}

}  // namespace

// Without --nearest: a colour at a time through a small map, which can
// never need more than 257 entries: a palette has 256 colours, so the 257th
// distinct colour of a picture is one it lacks, and the picture is refused
// there.
static bool map_exact(const uint8_t* rgba, size_t pixels, const uint8_t* pal6, int first_opaque,
                      std::vector<uint8_t>& out, std::string& err) {
    std::unordered_map<uint32_t, uint32_t> seen;
    std::vector<uint32_t> unmatched;
    bool stopped = false;
    for (size_t i = 0; i < pixels; i++) {
        const uint8_t* p = rgba + i * 4;
        if (p[3] < 128) continue;
        const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        auto it = seen.find(rgb);
        if (it == seen.end()) {
            if (seen.size() == 256) {
                stopped = true;
                unmatched.push_back(rgb);
                break;
            }
            const uint32_t index = exact(rgb, pal6, first_opaque);
            if (index == UNMATCHED) unmatched.push_back(rgb);
            it = seen.emplace(rgb, index).first;
        }
        out[i] = uint8_t(it->second);
    }
    if (unmatched.empty()) return true;
    std::string list;
    for (size_t k = 0; k < unmatched.size() && k < 5; k++) {
        char one[16];
        snprintf(one, sizeof one, "%s#%06x", k ? ", " : "", unmatched[k]);
        list += one;
    }
    if (stopped)
        err = "more than 256 colours, so some are not in the palette (" + list + (unmatched.size() > 5 ? ", ..." : "") +
              "); give --nearest to take the nearest colours";
    else
        err = std::to_string(unmatched.size()) + (unmatched.size() == 1 ? " colour is" : " colours are") +
              " not in the palette (" + list + (unmatched.size() > 5 ? ", ..." : "") +
              "); give the palette with --palette, or --nearest to take the nearest colours";
    return false;
}

// With --nearest every colour maps, and a picture can hold millions: the
// answers are kept in a table of the 2^18 colours of 6-bit components,
// which is all that the nearest colour depends on.  Only a colour whose 8-bit
// components are each c << 2 | c >> 4 can match a palette entry exactly;
// both answers are kept apart for each entry, worked out when first needed.
static void map_nearest(const uint8_t* rgba, size_t pixels, const uint8_t* pal6, int first_opaque,
                        std::vector<uint8_t>& out) {
    constexpr uint16_t UNKNOWN = 0xFFFF;
    std::vector<uint16_t> near(1 << 18, UNKNOWN), exact_or_near(1 << 18, UNKNOWN);
    for (size_t i = 0; i < pixels; i++) {
        const uint8_t* p = rgba + i * 4;
        if (p[3] < 128) continue;
        const uint32_t key = uint32_t(zt_to6(p[0])) << 12 | uint32_t(zt_to6(p[1])) << 6 | zt_to6(p[2]);
        const bool exact_form = zt_to8(zt_to6(p[0])) == p[0] && zt_to8(zt_to6(p[1])) == p[1] && zt_to8(zt_to6(p[2])) == p[2];
        uint16_t& slot = exact_form ? exact_or_near[key] : near[key];
        if (slot == UNKNOWN) {
            const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            uint32_t index = exact_form ? exact(rgb, pal6, first_opaque) : UNMATCHED;
            if (index == UNMATCHED) index = nearest_index(rgb, pal6, first_opaque);
            slot = uint16_t(index);
        }
        out[i] = uint8_t(slot);
    }
}

bool zt_map_truecolour(const uint8_t* rgba, size_t pixels, const uint8_t* pal6, int first_opaque, bool nearest,
                       std::vector<uint8_t>& out, std::string& err) {
    out.assign(pixels, 0);
    if (!nearest) return map_exact(rgba, pixels, pal6, first_opaque, out, err);
    map_nearest(rgba, pixels, pal6, first_opaque, out);
    return true;
}
