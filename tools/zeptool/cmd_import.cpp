// zeptool import: a sprite set from palettised PNGs, one per sprite or one
// sheet cut by its JSON description or by a grid.
#include <cstring>
#include <string>

#include "toolkit/formats/picture.h"
#include "toolkit/wpal.h"
#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztpalette.h"
#include "tools/zeptool/ztase.h"
#include "tools/zeptool/ztatlas.h"
#include "tools/zeptool/ztgif.h"
#include "tools/zeptool/ztcolour.h"
#include "tools/zeptool/ztimport.h"
#include "tools/zeptool/ztpng.h"
#include "toolkit/os/os.h"

// Takes the set's palette from the first picture unless one was given, and
// brings a picture drawn under another palette over by nearest colour.  A
// truecolour picture is mapped to the set's palette (the editor's when no
// picture or --palette has given one yet); colour 0 is kept for what is
// transparent in it.
int zt_import_adopt(zt_import_state& st, const std::string& path, zt_png_image& img) {
    if (!img.indexed) {
        if (!st.have_palette) zt_default_palette(st.set.pal);
        st.have_palette = true;
        std::string err;
        if (!zt_map_truecolour(img.rgba.data(), img.rgba.size() / 4, st.set.pal, 1, st.nearest, img.pixels, err))
            return zt_fail("%s: %s", path.c_str(), err.c_str());
        std::vector<uint8_t>().swap(img.rgba);
        img.indexed = true;
        memcpy(img.pal, st.set.pal, sizeof img.pal);
        img.entries = 256;
        return 0;
    }
    if (!st.have_palette) {
        memcpy(st.set.pal, img.pal, sizeof img.pal);
        st.have_palette = true;
        return 0;
    }
    if (memcmp(st.set.pal, img.pal, size_t(img.entries) * 3) == 0) return 0;
    uint8_t table[256];
    wremaptable(img.pal, st.set.pal, table);
    for (uint8_t& p : img.pixels) p = table[p];
    return 0;
}

bool zt_import_room(zt_import_state& st, const std::string& from, const std::string& what, int64_t w, int64_t h) {
    if (!zep_picture_size_ok(w, h)) {
        zt_fail("%s: %s would be a %lldx%lld sprite; sprites are at most %dx%d", from.c_str(), what.c_str(),
                (long long)w, (long long)h, int(ZEP_MAX_PICTURE_SIDE), int(ZEP_MAX_PICTURE_SIDE));
        return false;
    }
    const uint64_t bytes = 4 + uint64_t(w) * uint64_t(h);
    if (st.file_bytes + bytes > ZEP_MAX_FILE_BYTES) {
        zt_fail("%s: with %s the set would pass %zu MB, more than the editor and zeptool read", from.c_str(),
                what.c_str(), ZEP_MAX_FILE_BYTES >> 20);
        return false;
    }
    st.file_bytes += bytes;
    return true;
}

int zt_import_place(zt_import_state& st, const std::string& from, const zt_png_image& img, int64_t n, int32_t x, int32_t y,
          int32_t w, int32_t h) {
    if (n < 0 || n > SPRITE_LAST_SLOT) return zt_fail("%s: slot %lld is outside 0-2000", from.c_str(), (long long)n);
    if (st.used[n]) return zt_fail("%s: slot %lld is given twice", from.c_str(), (long long)n);
    if (!zt_import_room(st, from, "slot " + std::to_string(n), w, h)) return 1;
    block b = zt_newblock(w, h);
    if (!b) return zt_fail("%s: out of memory", from.c_str());
    for (int32_t r = 0; r < h; r++)
        memcpy(zt_pixels(b) + size_t(r) * size_t(w), img.pixels.data() + size_t(y + r) * size_t(img.width) + size_t(x),
               size_t(w));
    st.set.slots[n] = b;
    st.used[n] = true;
    return 0;
}

namespace {

// A picture of any format the tool reads, known by its content, as a PNG
// would give it (a picture without a palette gets the editor's).
int read_png(const std::string& path, zt_png_image& img) {
    zt_picture pic;
    if (zt_load_picture(path, pic)) return 1;
    img.width = zt_width(pic.b);
    img.height = zt_height(pic.b);
    if (pic.truecolour) {
        img.indexed = false;
        img.rgba.swap(pic.rgba);
        return 0;
    }
    img.pixels.assign(zt_pixels(pic.b), zt_pixels(pic.b) + size_t(img.width) * size_t(img.height));
    if (pic.has_palette) memcpy(img.pal, pic.pal, sizeof img.pal);
    else zt_default_palette(img.pal);
    img.entries = pic.has_palette ? pic.palette_entries : 256;
    return 0;
}

// The slot a file name gives: its name without the extension, all digits.
bool slot_of_name(const std::string& path, int64_t& n) {
    size_t slash = path.find_last_of(OS_SEPARATORS);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find('.');
    return zt_number(base.substr(0, dot), 0, SPRITE_LAST_SLOT, n);
}

int import_files(zt_import_state& st, const zt_args& pngs, bool consecutive, int64_t first) {
    int64_t next = first;
    for (const std::string& path : pngs) {
        int64_t n = next++;
        if (!consecutive && !slot_of_name(path, n))
            return zt_fail("%s: the file name gives no slot number 0-2000 (use --first N)", path.c_str());
        zt_png_image img;
        if (read_png(path, img) || zt_import_adopt(st, path, img)) return 1;
        if (zt_import_place(st, path, img, n, 0, 0, img.width, img.height)) return 1;
    }
    return 0;
}

// Copies an atlas frame into a sprite: a trimmed frame into a sprite of its
// full size at its place in it, a rotated one turned back.
int place_frame(zt_import_state& st, const std::string& from, const zt_png_image& img, int64_t n,
                const zt_atlas_frame& f) {
    if (!f.trimmed && !f.rotated) return zt_import_place(st, from, img, n, f.x, f.y, f.w, f.h);
    if (n < 0 || n > SPRITE_LAST_SLOT) return zt_fail("%s: slot %lld is outside 0-2000", from.c_str(), (long long)n);
    if (st.used[n]) return zt_fail("%s: slot %lld is given twice", from.c_str(), (long long)n);
    const int32_t sw = f.trimmed ? f.source_w : f.w, sh = f.trimmed ? f.source_h : f.h;
    const int32_t ox = f.trimmed ? f.trim_x : 0, oy = f.trimmed ? f.trim_y : 0;
    if (!zt_import_room(st, from, "frame \"" + f.name + "\"", sw, sh)) return 1;
    block b = zt_newblock(sw, sh);
    if (!b) return zt_fail("%s: frame \"%s\" is too large a sprite", from.c_str(), f.name.c_str());
    for (int32_t j = 0; j < f.h; j++) {
        uint8_t* row = zt_pixels(b) + size_t(oy + j) * size_t(sw) + size_t(ox);
        for (int32_t i = 0; i < f.w; i++) {
            const size_t sx = f.rotated ? size_t(f.x) + size_t(f.h - 1 - j) : size_t(f.x) + size_t(i);
            const size_t sy = f.rotated ? size_t(f.y) + size_t(i) : size_t(f.y) + size_t(j);
            row[i] = img.pixels[sy * size_t(img.width) + sx];
        }
    }
    st.set.slots[n] = b;
    st.used[n] = true;
    return 0;
}

int import_json_sheet(zt_import_state& st, const std::string& sheet, const zt_png_image& img, bool consecutive,
                      int64_t first) {
    const std::string jpath = zt_with_extension(sheet, "json");
    std::vector<uint8_t> data;
    std::string err;
    if (!zt_readfile(jpath, data, err))
        return zt_fail("cannot read %s: %s (give --cell WxH to cut a grid)", jpath.c_str(), err.c_str());
    zt_atlas atlas;
    if (!zt_atlas_read(reinterpret_cast<const char*>(data.data()), data.size(), atlas, err))
        return zt_fail("%s: not a sheet description: %s", jpath.c_str(), err.c_str());
    // An animation shows a slot as often as it likes; each comes in once,
    // and every frame naming it must agree on where it is.
    std::vector<const zt_atlas_frame*> seen(ZT_SLOTS, nullptr);
    int64_t next = first;
    for (const zt_atlas_frame& f : atlas.frames) {
        // A rotated frame covers h columns and w rows of the sheet.
        const int64_t cover_w = f.rotated ? f.h : f.w, cover_h = f.rotated ? f.w : f.h;
        if (int64_t(f.x) + cover_w > img.width || int64_t(f.y) + cover_h > img.height)
            return zt_fail("%s: frame \"%s\" reaches outside the %dx%d sheet", jpath.c_str(), f.name.c_str(),
                           int(img.width), int(img.height));
        if (!consecutive && f.slot < 0)
            return zt_fail("%s: frame \"%s\" gives no slot (a \"slot\" field or a number 0-2000 as its name); "
                           "use --first N to number the frames in order",
                           jpath.c_str(), f.name.c_str());
        if (!consecutive && seen[size_t(f.slot)]) {
            const zt_atlas_frame& g = *seen[size_t(f.slot)];
            if (g.x == f.x && g.y == f.y && g.w == f.w && g.h == f.h && g.trimmed == f.trimmed &&
                g.trim_x == f.trim_x && g.trim_y == f.trim_y && g.source_w == f.source_w && g.source_h == f.source_h &&
                g.rotated == f.rotated)
                continue;
            return zt_fail("%s: frames \"%s\" and \"%s\" put slot %d in different places", jpath.c_str(),
                           g.name.c_str(), f.name.c_str(), f.slot);
        }
        const int64_t n = consecutive ? next++ : f.slot;
        if (!consecutive) seen[size_t(f.slot)] = &f;
        if (place_frame(st, jpath, img, n, f)) return 1;
    }
    return 0;
}

// "WxH" or "X,Y" as two numbers within lo..hi.
bool pair(const std::string& text, char sep, int64_t lo, int64_t hi, int64_t& a, int64_t& b) {
    size_t at = text.find(sep);
    return at != std::string::npos && zt_number(text.substr(0, at), lo, hi, a) &&
           zt_number(text.substr(at + 1), lo, hi, b);
}

int import_grid(zt_import_state& st, const std::string& sheet, const zt_png_image& img, const zt_options& o,
                int64_t first) {
    int64_t cw, ch, spacing = 0, ox = 0, oy = 0;
    if (!pair(o.value("cell"), 'x', 1, ZEP_MAX_PICTURE_SIDE, cw, ch)) return zt_usage("--cell takes WxH, such as 16x16");
    if (o.has("spacing") && !zt_number(o.value("spacing"), 0, ZEP_MAX_PICTURE_SIDE, spacing))
        return zt_usage("--spacing takes a number of pixels");
    if (o.has("offset") && !pair(o.value("offset"), ',', 0, ZEP_MAX_PICTURE_SIDE, ox, oy))
        return zt_usage("--offset takes X,Y");
    const int64_t cols = img.width >= ox + cw ? (img.width - ox - cw) / (cw + spacing) + 1 : 0;
    const int64_t rows = img.height >= oy + ch ? (img.height - oy - ch) / (ch + spacing) + 1 : 0;
    if (!cols || !rows) return zt_fail("%s: no whole %lldx%lld cell in the sheet", sheet.c_str(), (long long)cw, (long long)ch);
    for (int64_t k = 0; k < cols * rows; k++) {
        const int64_t x = ox + (k % cols) * (cw + spacing), y = oy + (k / cols) * (ch + spacing);
        bool blank = true;
        for (int64_t r = 0; r < ch && blank; r++) {
            const uint8_t* row = img.pixels.data() + size_t(y + r) * size_t(img.width) + size_t(x);
            for (int64_t c = 0; c < cw && blank; c++) blank = row[c] == 0;
        }
        if (blank) continue;
        if (zt_import_place(st, sheet, img, first + k, int32_t(x), int32_t(y), int32_t(cw), int32_t(ch))) return 1;
    }
    return 0;
}

}  // namespace

int zt_import(const zt_args& args) {
    zt_options o;
    if (zt_parse(args, {"first", "palette", "sheet", "cell", "spacing", "offset", "unit"}, {"nearest", "crop"}, o))
        return 2;
    const bool sheet = o.has("sheet");
    if (o.pos.empty()) return zt_usage("import needs OUT.spr");
    if (sheet && o.pos.size() != 1) return zt_usage("import --sheet takes no further PNG files");
    if (!sheet && o.pos.size() < 2) return zt_usage("import needs PNG files or --sheet");
    if (!o.has("cell") && (o.has("spacing") || o.has("offset"))) return zt_usage("--spacing and --offset go with --cell");
    if (o.has("cell") && !sheet) return zt_usage("--cell goes with --sheet");
    int64_t first = 0;
    if (o.has("first") && !zt_number(o.value("first"), 0, SPRITE_LAST_SLOT, first))
        return zt_usage("--first takes a slot number 0-2000");

    zt_import_state st;
    int r;
    st.nearest = o.has("nearest");
    if (o.has("palette")) {
        if (zt_load_palette(o.value("palette"), st.set.pal)) return 1;
        st.have_palette = true;
    }
    // One animated file (by its content, whatever its name): its frames.
    if (!sheet && o.pos.size() == 2) {
        std::vector<uint8_t> data;
        std::string err;
        const std::string& in = o.pos[1];
        if (!zt_readfile(in, data, err)) return zt_fail("cannot read %s: %s", in.c_str(), err.c_str());
        const bool ase = zt_ase_signature(data.data(), data.size()), gif = zt_gif_signature(data.data(), data.size());
        if (ase || gif) {
            zt_frames_options fo;
            fo.first = first;
            fo.numbered = o.has("first");
            fo.crop = o.has("crop");
            fo.set_path = o.pos[0];
            if (o.has("unit") && !zt_number(o.value("unit"), 1, 60000, fo.unit))
                return zt_usage("--unit takes milliseconds from 1 to 60000");
            r = ase ? zt_import_ase(st, in, data, fo) : zt_import_gif(st, in, data, fo);
            if (r) return r;
            return zt_save_set(o.pos[0], st.set);
        }
    }
    if (o.has("crop") || o.has("unit")) return zt_usage("--crop and --unit go with an .aseprite or GIF file");
    if (sheet) {
        const std::string& path = o.value("sheet");
        zt_png_image img;
        if (read_png(path, img) || zt_import_adopt(st, path, img)) return 1;
        r = o.has("cell") ? import_grid(st, path, img, o, first) : import_json_sheet(st, path, img, o.has("first"), first);
    } else {
        r = import_files(st, zt_args(o.pos.begin() + 1, o.pos.end()), o.has("first"), first);
    }
    if (r) return r;
    return zt_save_set(o.pos[0], st.set);
}
