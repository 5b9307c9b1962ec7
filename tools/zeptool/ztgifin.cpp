// Animated GIFs into sprite sets: every frame as it shows into a slot, the
// delays as an animation list beside the set.
#include <cstdio>
#include <cstring>
#include <map>

#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztcolour.h"
#include "tools/zeptool/ztgif.h"
#include "tools/zeptool/ztimport.h"

namespace {

uint32_t rgb_of(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

// The GIF's colour table as the set's palette: when the picture uses index
// 0, which is transparent in sprites, that entry moves to the transparent
// index (or another the picture leaves unused) and 0 takes its place.
// Gives the index each GIF index becomes; false when every index is used.
bool table_to_palette(const zt_gif_movie& m, uint8_t* pal8, uint8_t* to_set) {
    bool used[256] = {};
    for (const auto& f : m.frames)
        for (size_t i = 0; i < f.index.size(); i++)
            if (f.rgba[i * 4 + 3]) used[f.index[i]] = true;
    int spare = 0;
    if (used[0]) {
        spare = m.transparent > 0 && !used[m.transparent] ? m.transparent : -1;
        for (int i = 1; i < 256 && spare < 0; i++)
            if (!used[i]) spare = i;
    }
    memcpy(pal8, m.table, 768);
    for (int i = 0; i < 256; i++) to_set[i] = uint8_t(i);
    if (spare < 0) return false;
    if (spare > 0) {
        for (int c = 0; c < 3; c++) std::swap(pal8[c], pal8[spare * 3 + c]);
        to_set[0] = uint8_t(spare);
        to_set[spare] = 0;
    }
    return true;
}

// A palette for a GIF of several colour tables: the global table's colours
// that the frames use keep their entries, and every other colour the frames
// show takes an entry 1-255 that holds no used colour, in the order they
// first appear.  Colours beyond those entries are left for --nearest.
void own_palette(const zt_gif_movie& m, uint8_t* pal8) {
    memcpy(pal8, m.table, 768);
    std::map<uint32_t, bool> used;
    std::vector<uint32_t> order;
    for (const auto& f : m.frames)
        for (size_t i = 0; i < f.index.size(); i++)
            if (f.rgba[i * 4 + 3] && used.emplace(rgb_of(f.rgba.data() + i * 4), true).second)
                order.push_back(rgb_of(f.rgba.data() + i * 4));
    bool taken[256] = {true};
    std::map<uint32_t, bool> present;
    for (int i = 1; i < 256; i++)
        if (i < m.table_entries && used.count(rgb_of(pal8 + i * 3))) {
            taken[i] = true;
            present[rgb_of(pal8 + i * 3)] = true;
        }
    int next = 1;
    for (uint32_t c : order) {
        if (present.count(c)) continue;
        while (next < 256 && taken[next]) next++;
        if (next == 256) break;
        pal8[next * 3] = uint8_t(c >> 16);
        pal8[next * 3 + 1] = uint8_t(c >> 8);
        pal8[next * 3 + 2] = uint8_t(c);
        taken[next] = true;
        present[c] = true;
    }
}

}  // namespace

int zt_import_gif(zt_import_state& st, const std::string& path, const std::vector<uint8_t>& data,
                  const zt_frames_options& o) {
    zt_gif_movie m;
    std::string err;
    if (!zt_gif_decode(data.data(), data.size(), 65535, m, err))
        return zt_fail("%s: not a readable GIF: %s", path.c_str(), err.c_str());
    if (m.cut_short)
        zt_warn("%s: the file ends inside a frame; the %zu frames before it are read", path.c_str(), m.frames.size());
    const size_t screen = size_t(m.width) * size_t(m.height);
    std::vector<zt_frame_part> parts(m.frames.size());
    for (size_t k = 0; k < parts.size(); k++) {
        parts[k].slot = o.first + int64_t(k);
        parts[k].w = m.width;
        parts[k].h = m.height;
        parts[k].img.width = m.width;
        parts[k].img.height = m.height;
    }
    uint8_t pal8[768], to_set[256];
    const bool given = st.have_palette;
    const bool by_index = !given && table_to_palette(m, pal8, to_set) && !m.local_tables;
    if (given)
        for (int i = 0; i < 768; i++) pal8[i] = zt_to8(st.set.pal[i]);
    else if (!by_index)
        own_palette(m, pal8);
    if (!given) {
        int changed = 0;
        for (int i = 0; i < 768; i++) {
            st.set.pal[i] = zt_to6(pal8[i]);
            if (zt_to8(st.set.pal[i]) != pal8[i]) changed++;
        }
        st.have_palette = true;
        if (changed)
            zt_warn("%s: %d colour components changed going from 8 to 6 bits", path.c_str(), changed);
    }
    if (by_index) {
        // One colour table: the indices are kept, moved as the table was.
        for (size_t k = 0; k < parts.size(); k++) {
            const zt_gif_movie::frame& f = m.frames[k];
            zt_png_image& img = parts[k].img;
            img.pixels.resize(screen);
            for (size_t i = 0; i < screen; i++) img.pixels[i] = f.rgba[i * 4 + 3] ? to_set[f.index[i]] : 0;
            memcpy(img.pal, st.set.pal, sizeof img.pal);
            img.entries = 256;
        }
    } else {
        // Colours of other tables, or of a palette given, are matched to the
        // set's: exactly as the GIF wrote them (the lowest entry 1-255 of
        // that colour), or the nearest with --nearest.
        std::map<uint32_t, int> exact;
        for (int i = 255; i >= 1; i--) exact[rgb_of(pal8 + i * 3)] = i;
        std::map<uint32_t, int> missing;
        for (size_t k = 0; k < parts.size(); k++) {
            const zt_gif_movie::frame& f = m.frames[k];
            zt_png_image& img = parts[k].img;
            img.pixels.assign(screen, 0);
            for (size_t i = 0; i < screen; i++) {
                const uint8_t* p = f.rgba.data() + i * 4;
                if (!p[3]) continue;
                auto hit = exact.find(rgb_of(p));
                if (hit != exact.end()) {
                    img.pixels[i] = uint8_t(hit->second);
                    continue;
                }
                std::vector<uint8_t> one;
                if (!zt_map_truecolour(p, 1, st.set.pal, 1, st.nearest, one, err)) {
                    missing[rgb_of(p)]++;
                    continue;
                }
                img.pixels[i] = one[0];
                exact[rgb_of(p)] = one[0];
            }
            memcpy(img.pal, st.set.pal, sizeof img.pal);
            img.entries = 256;
        }
        if (!missing.empty()) {
            std::string list;
            int shown = 0;
            for (const auto& c : missing) {
                if (shown++ == 4) break;
                char s[16];
                snprintf(s, sizeof s, "%s#%06x", list.empty() ? "" : ", ", c.first);
                list += s;
            }
            return zt_fail("%s: %zu colours are not in the palette (%s%s); give --nearest to take the nearest",
                           path.c_str(), missing.size(), list.c_str(), missing.size() > 4 ? ", ..." : "");
        }
    }
    if (zt_place_frames(st, path, parts, m.width, m.height, o.crop)) return 1;
    zt_list l;
    l.name = zt_stem(path);
    for (size_t k = 0; k < parts.size(); k++) l.frames.push_back({int(parts[k].slot), int64_t(m.frames[k].delay_cs) * 10});
    return zt_write_lists({l}, o, path);
}
