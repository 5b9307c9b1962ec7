// Truecolour pixels to palette indices, one colour at a time: pictures hold
// few distinct colours, so each is looked up once.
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

bool zt_map_truecolour(const uint8_t* rgba, size_t pixels, const uint8_t* pal6, int first_opaque, bool nearest,
                       std::vector<uint8_t>& out, std::string& err) {
    std::unordered_map<uint32_t, uint32_t> seen;
    std::vector<uint32_t> unmatched;
    out.assign(pixels, 0);
    for (size_t i = 0; i < pixels; i++) {
        const uint8_t* p = rgba + i * 4;
        // The 0 from assign stays, and the colour of a transparent pixel cannot cause a failure.
        if (p[3] < 128) continue;
        const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        auto it = seen.find(rgb);
        if (it == seen.end()) {
            uint32_t index = exact(rgb, pal6, first_opaque);
            if (index == UNMATCHED) {
                if (nearest) index = nearest_index(rgb, pal6, first_opaque);
                else unmatched.push_back(rgb);
            }
            // Unmatched colours are remembered too, so each enters the error list once.
            it = seen.emplace(rgb, index).first;
        }
        out[i] = uint8_t(it->second);
    }
    if (unmatched.empty()) return true;
    char list[160] = "";
    for (size_t k = 0; k < unmatched.size() && k < 5; k++) {
        char one[16];
        snprintf(one, sizeof one, "%s#%06x", k ? ", " : "", unmatched[k]);
        strncat(list, one, sizeof list - strlen(list) - 1);
    }
    err = std::to_string(unmatched.size()) + (unmatched.size() == 1 ? " colour is" : " colours are") +
          " not in the palette (" + list + (unmatched.size() > 5 ? ", ..." : "") +
          "); give the palette with --palette, or --nearest to take the nearest colours";
    return false;
}
