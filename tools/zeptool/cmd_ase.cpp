// Sprite sets to and from .aseprite files: a frame for each slot or each
// animation frame, the lists as tags, each slot's number in its cel's user
// data so that it comes back to the same slot.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "toolkit/os/os.h"
#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztani.h"
#include "tools/zeptool/ztase.h"
#include "tools/zeptool/ztexport.h"
#include "tools/zeptool/ztimport.h"

namespace {

const char SLOT_MARK[] = "zeptool slot ";
// A tag's user data: the list it came from, its slots as "SPRITE DELAY"
// lines up to the last that is not "-1 0".
const char LIST_MARK[] = "zeptool list\n";
// The editor's edit area, the largest sprite it edits whole.
constexpr int32_t EDIT_SIDE = 64;
// The composed frames held at once.
constexpr uint64_t MAX_FRAME_BYTES = uint64_t(256) << 20;

std::string list_text(const std::string& saved) {
    std::string s = saved;
    const std::string empty = "-1 0\n";
    while (s.size() >= empty.size() && s.compare(s.size() - empty.size(), empty.size(), empty) == 0)
        s.resize(s.size() - empty.size());
    return LIST_MARK + s;
}

// The list a tag's user data holds, as the editor saves it, when the tag
// still shows what that list shows: the frames of the sprites the file has
// (list frames of empty slots were left out), each as long as its delay.
std::string saved_list(const std::string& text, const zt_list& tag, const std::set<int64_t>& slots, int64_t unit) {
    const size_t n = sizeof LIST_MARK - 1;
    if (text.compare(0, n, LIST_MARK) != 0) return "";
    zt_ani ani;
    zt_ani_read(reinterpret_cast<const uint8_t*>(text.data()) + n, text.size() - n, ani);
    size_t k = 0;
    for (int s : zt_ani_frames(ani)) {
        if (!slots.count(ani.sprite[s])) continue;
        if (k == tag.frames.size() || tag.frames[k].slot != ani.sprite[s] ||
            (tag.frames[k].duration + unit / 2) / unit != ani.delay[s])
            return "";
        k++;
    }
    return k == tag.frames.size() ? zt_ani_save(ani) : "";
}

bool marked_slot(const std::string& text, int64_t& slot) {
    const size_t n = sizeof SLOT_MARK - 1;
    return text.compare(0, n, SLOT_MARK) == 0 && zt_number(text.substr(n), 0, SPRITE_LAST_SLOT, slot);
}

// Says why a frame larger than the edit area is refused; true when it is.
bool oversize(const std::string& path, size_t k, const zt_frame_part& p) {
    if (p.w <= EDIT_SIDE && p.h <= EDIT_SIDE) return false;
    zt_fail("%s: frame %zu is %dx%d, larger than the editor's %dx%d sprites; give --crop to keep the part that has "
            "pixels, at most %dx%d",
            path.c_str(), k, int(p.w), int(p.h), int(EDIT_SIDE), int(EDIT_SIDE), int(EDIT_SIDE), int(EDIT_SIDE));
    return true;
}

std::string dir_of(const std::string& path) {
    const size_t slash = path.find_last_of(OS_SEPARATORS);
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// A list's file name from a tag's name: path separators and control
// characters become '_'.
std::string list_name(const std::string& tag) {
    std::string s;
    for (char c : tag) s += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) ? '_' : c;
    if (s.empty() || s == "." || s == "..") s = "tag" + s;
    return s;
}

}  // namespace

int zt_export_ase(const zt_set& set, const std::vector<int>& slots, const std::vector<zt_list>* lists,
                  const std::string& path) {
    zt_ase_file f;
    for (int n : slots) {
        f.width = std::max(f.width, zt_width(set.slots[n]));
        f.height = std::max(f.height, zt_height(set.slots[n]));
    }
    f.palette_entries = 256;
    for (int i = 0; i < 256; i++) {
        for (int c = 0; c < 3; c++) f.palette[i * 4 + c] = zt_to8(set.pal[i * 3 + c]);
        f.palette[i * 4 + 3] = 255;
    }
    zt_ase_layer layer;
    layer.name = "sprites";
    f.layers.push_back(layer);
    // The frames: each slot once, or the lists' frames one after another.
    std::vector<zt_list_frame> frames;
    if (lists) {
        for (const zt_list& l : *lists) {
            if (l.frames.empty()) continue;
            zt_ase_tag t;
            t.name = l.name;
            t.from = uint16_t(frames.size());
            frames.insert(frames.end(), l.frames.begin(), l.frames.end());
            t.to = uint16_t(frames.size() - 1);
            if (!l.saved.empty()) t.text = list_text(l.saved);
            f.tags.push_back(t);
        }
    } else {
        for (int n : slots) frames.push_back({n, 100});
    }
    if (frames.size() > 65535) return zt_fail("%s: more than 65535 frames", path.c_str());
    std::map<int, size_t> first_frame;  // a slot shown again links to its first frame
    for (size_t i = 0; i < frames.size(); i++) {
        zt_ase_frame fr;
        fr.duration = uint16_t(std::clamp<int64_t>(frames[i].duration, 0, 65535));
        zt_ase_cel c;
        auto seen = first_frame.find(frames[i].slot);
        if (seen != first_frame.end()) {
            c.linked_frame = int(seen->second);
        } else {
            const block b = set.slots[frames[i].slot];
            c.w = zt_width(b);
            c.h = zt_height(b);
            c.pixels.assign(zt_pixels(b), zt_pixels(b) + size_t(c.w) * size_t(c.h));
            c.text = SLOT_MARK + std::to_string(frames[i].slot);
            first_frame[frames[i].slot] = i;
        }
        fr.cels.push_back(std::move(c));
        f.frames.push_back(std::move(fr));
    }
    std::vector<uint8_t> out;
    std::string err;
    if (!zt_ase_encode(f, out, err)) return zt_fail("%s: %s", path.c_str(), err.c_str());
    return zt_writefile(path, out) ? 0 : 1;
}

int zt_import_ase(zt_import_state& st, const std::string& path, const std::vector<uint8_t>& data,
                  const zt_frames_options& o) {
    zt_ase_file f;
    std::string err;
    if (!zt_ase_decode(data.data(), data.size(), f, err))
        return zt_fail("%s: not a readable .aseprite file: %s", path.c_str(), err.c_str());
    const std::vector<bool> shown = zt_ase_shown_layers(f);
    bool blends = false, tilemaps = false;
    for (size_t i = 0; i < f.layers.size(); i++) {
        blends = blends || (shown[i] && f.layers[i].blend != 0);
        tilemaps = tilemaps || (shown[i] && f.layers[i].type == ZT_ASE_TILEMAP);
    }
    if (blends) zt_warn("%s: layers of other blend modes are laid on as normal ones", path.c_str());
    if (tilemaps) zt_warn("%s: tilemap layers are left out", path.c_str());

    // An indexed file brings its palette, unless --palette gave the set one.
    uint8_t pal6[WPAL_BYTES] = {};
    if (f.depth == 8) {
        int changed = 0;
        for (int i = 0; i < 256 * 3; i++) {
            const uint8_t v = f.palette[(i / 3) * 4 + i % 3];
            pal6[i] = zt_to6(v);
            if (i / 3 < f.palette_entries && zt_to8(pal6[i]) != v) changed++;
        }
        if (changed)
            zt_warn("%s: %d colour components changed going from 8 to 6 bits", path.c_str(), changed);
        if (!st.have_palette) {
            memcpy(st.set.pal, pal6, sizeof pal6);
            st.have_palette = true;
        }
    }

    // The part of each frame its sprite takes: a marked cel's rectangle, or
    // the whole canvas.
    std::vector<zt_frame_part> parts(f.frames.size());
    for (size_t k = 0; k < f.frames.size(); k++) {
        zt_frame_part& p = parts[k];
        p.w = f.width;
        p.h = f.height;
        for (size_t li = 0; li < f.layers.size() && !p.marked; li++) {
            const zt_ase_cel* c = zt_ase_cel_at(f, k, uint16_t(li));
            int64_t slot;
            if (!c || !marked_slot(c->text, slot)) continue;
            p.marked = true;
            p.slot = slot;
            p.x = std::clamp<int32_t>(c->x, 0, f.width);
            p.y = std::clamp<int32_t>(c->y, 0, f.height);
            p.w = std::clamp<int32_t>(c->x + c->w, 0, f.width) - p.x;
            p.h = std::clamp<int32_t>(c->y + c->h, 0, f.height) - p.y;
        }
        if (o.numbered || !p.marked) p.slot = o.first + int64_t(k);
        if (!o.crop && oversize(path, k, p)) return 1;
    }
    const size_t canvas = size_t(f.width) * size_t(f.height);
    if (uint64_t(canvas) * parts.size() > MAX_FRAME_BYTES)
        return zt_fail("%s: %zu frames of %dx%d are more pixels than the tool holds at once", path.c_str(),
                       parts.size(), int(f.width), int(f.height));
    // Each frame as a picture in the set's palette.
    for (size_t k = 0; k < f.frames.size(); k++) {
        zt_frame_part& p = parts[k];
        p.img.width = f.width;
        p.img.height = f.height;
        if (zt_ase_compose_indexed(f, k, p.img.pixels)) {
            memcpy(p.img.pal, pal6, sizeof pal6);
            p.img.entries = 256;
        } else {
            zt_ase_compose_rgba(f, k, p.img.rgba);
            p.img.indexed = false;
        }
        if (zt_import_adopt(st, path, p.img)) return 1;
    }
    if (zt_place_frames(st, path, parts, f.width, f.height, o.crop)) return 1;

    // The tags as lists beside the set, or one list of all the frames.
    std::vector<zt_ase_tag> tags = f.tags;
    if (tags.empty() && f.frames.size() > 1) {
        zt_ase_tag all;
        all.to = uint16_t(f.frames.size() - 1);
        all.name = zt_stem(path);
        tags.push_back(all);
    }
    // The slots of the file's own sprites, when they keep their slots.
    std::set<int64_t> slots;
    for (const zt_frame_part& p : parts)
        if (p.marked && !o.numbered) slots.insert(p.slot);
    std::vector<zt_list> lists;
    for (const zt_ase_tag& t : tags) {
        std::vector<size_t> order;
        for (size_t k = t.from; k <= t.to; k++) order.push_back(k);
        if (t.direction == 1 || t.direction == 3) std::reverse(order.begin(), order.end());
        if ((t.direction == 2 || t.direction == 3) && order.size() > 2)
            for (size_t k = order.size() - 2; k > 0; k--) order.push_back(order[k]);
        zt_list l;
        l.name = t.name;
        for (size_t k : order) l.frames.push_back({int(parts[k].slot), f.frames[k].duration});
        if (!slots.empty()) l.saved = saved_list(t.text, l, slots, o.unit);
        lists.push_back(l);
    }
    return zt_write_lists(lists, o, path);
}

int zt_place_frames(zt_import_state& st, const std::string& path, std::vector<zt_frame_part>& parts, int32_t width,
                    int32_t height, bool crop) {
    for (size_t k = 0; k < parts.size(); k++)
        if (!crop && oversize(path, k, parts[k])) return 1;
    // With --crop, frames larger than the edit area are cut: to the part of
    // the canvas that has pixels in any frame, then to 64x64 from its corner.
    int32_t bx0 = width, by0 = height, bx1 = -1, by1 = -1;
    const size_t canvas = size_t(width) * size_t(height);
    for (const zt_frame_part& p : parts)
        for (size_t i = 0; i < canvas; i++)
            if (p.img.pixels[i]) {
                const int32_t x = int32_t(i % size_t(width)), y = int32_t(i / size_t(width));
                bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x), by1 = std::max(by1, y);
            }
    for (zt_frame_part& p : parts) {
        if (p.w <= EDIT_SIDE && p.h <= EDIT_SIDE) continue;
        if (!p.marked && bx1 >= 0) p.x = bx0, p.y = by0, p.w = bx1 - bx0 + 1, p.h = by1 - by0 + 1;
        p.w = std::min(p.w, EDIT_SIDE);
        p.h = std::min(p.h, EDIT_SIDE);
    }
    for (zt_frame_part& p : parts)
        if (p.w < 1 || p.h < 1) p.x = p.y = 0, p.w = p.h = 1;  // a cel wholly off the canvas
    // Each slot once: a frame showing a slot again must show it the same.
    std::map<int64_t, size_t> placed;
    for (size_t k = 0; k < parts.size(); k++) {
        zt_frame_part& p = parts[k];
        auto again = placed.find(p.slot);
        if (again != placed.end() && p.slot >= 0 && p.slot <= SPRITE_LAST_SLOT) {
            const block b = st.set.slots[p.slot];
            bool same = zt_width(b) == p.w && zt_height(b) == p.h;
            for (int32_t y = 0; y < p.h && same; y++)
                same = !memcmp(zt_pixels(b) + size_t(y) * size_t(p.w),
                               p.img.pixels.data() + size_t(p.y + y) * size_t(width) + size_t(p.x), size_t(p.w));
            if (same) continue;
            return zt_fail("%s: frames %zu and %zu both go to slot %lld but differ", path.c_str(), again->second, k,
                           (long long)p.slot);
        }
        if (zt_import_place(st, path, p.img, p.slot, p.x, p.y, p.w, p.h)) return 1;
        placed[p.slot] = k;
    }
    return 0;
}

int zt_write_lists(const std::vector<zt_list>& lists, const zt_frames_options& o, const std::string& from) {
    std::set<std::string> written;
    for (const zt_list& l : lists) {
        std::string name = list_name(l.name);
        for (int k = 2; written.count(name); k++) name = list_name(l.name) + "-" + std::to_string(k);
        written.insert(name);
        const std::string out = dir_of(o.set_path) + "/" + name + ".ani";
        if (l.frames.size() > size_t(ZT_ANI_SLOTS - 1))
            zt_warn("%s: %s has %zu frames; a list holds the first %d", from.c_str(), l.name.c_str(), l.frames.size(),
                    ZT_ANI_SLOTS - 1);
        std::vector<std::pair<int, int>> frames;
        bool clamped = false;
        for (const zt_list_frame& fr : l.frames) {
            const int64_t units = (fr.duration + o.unit / 2) / o.unit;
            clamped = clamped || units > ZT_ANI_MAX;
            frames.push_back({fr.slot, int(std::min<int64_t>(units, ZT_ANI_MAX))});
        }
        if (clamped)
            zt_warn("%s: %s has frames longer than %ld delay units; they last %ld", from.c_str(), l.name.c_str(), ZT_ANI_MAX,
                    ZT_ANI_MAX);
        const std::string text = l.saved.empty() ? zt_ani_text(frames) : l.saved;
        if (!zt_writefile(out, std::vector<uint8_t>(text.begin(), text.end()))) return 1;
    }
    return 0;
}
