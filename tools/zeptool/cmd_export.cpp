// zeptool export: the sprites of a set as one picture per slot, or one sheet
// with a description of where each sprite went, its animations and, for a
// tile map editor, a tileset.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "toolkit/formats/shown.h"
#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztani.h"
#include "tools/zeptool/ztatlas.h"
#include "tools/zeptool/ztexport.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztpalette.h"
#include "tools/zeptool/ztpng.h"
#include "toolkit/os/os.h"

namespace {

// "A-B" or "A", within 0-2000.
bool slot_range(const std::string& text, int& first, int& last) {
    size_t dash = text.find('-', 1);
    int64_t a, b;
    if (!zt_number(text.substr(0, dash), 0, SPRITE_LAST_SLOT, a)) return false;
    b = a;
    if (dash != std::string::npos && !zt_number(text.substr(dash + 1), 0, SPRITE_LAST_SLOT, b)) return false;
    if (b < a) return false;
    first = int(a);
    last = int(b);
    return true;
}

// A palettised PNG, colour 0 transparent; or with grey, the indices as grey
// levels (an index map).
int write_png(const std::string& path, const uint8_t* px, int32_t w, int32_t h, const uint8_t* pal, bool grey = false) {
    std::vector<uint8_t> out;
    std::string err;
    if (!(grey ? zt_png_encode_grey(px, w, h, out, err) : zt_png_encode(px, w, h, pal, 256, true, out, err)))
        return zt_fail("%s: %s", path.c_str(), err.c_str());
    return zt_writefile(path, out) ? 0 : 1;
}

int write_text(const std::string& path, const std::string& text) {
    return zt_writefile(path, std::vector<uint8_t>(text.begin(), text.end())) ? 0 : 1;
}

// A file name pattern: text with one slot number in it, written %d, or %0Nd
// for at least N digits with leading zeros (N 1-9); %% is a percent sign.
bool name_pattern(const std::string& pattern, std::string& before, std::string& after, int& digits) {
    int conversions = 0;
    std::string* part = &before;
    before.clear();
    after.clear();
    digits = 0;
    for (size_t i = 0; i < pattern.size(); i++) {
        if (pattern[i] != '%') {
            *part += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            *part += '%';
            i++;
            continue;
        }
        size_t j = i + 1;
        if (j + 2 < pattern.size() && pattern[j] == '0' && pattern[j + 1] >= '1' && pattern[j + 1] <= '9') {
            digits = pattern[j + 1] - '0';
            j += 2;
        }
        if (j >= pattern.size() || pattern[j] != 'd' || ++conversions > 1) return false;
        part = &after;
        i = j;
    }
    return conversions == 1;
}

std::string slot_name(const std::string& before, const std::string& after, int digits, int slot) {
    std::string n = std::to_string(slot);
    if (int(n.size()) < digits) n.insert(0, size_t(digits) - n.size(), '0');
    return before + n + after;
}

int make_dir(const std::string& dir) {
    os_info st;
    if (os_stat(dir.c_str(), &st) != 0) {
        if (os_make_dir(dir.c_str()) != 0) return zt_fail("cannot make directory %s: %s", dir.c_str(), strerror(errno));
    } else if (st.kind != OS_DIRECTORY) {
        return zt_fail("%s: not a directory", dir.c_str());
    }
    return 0;
}

int export_files(const zt_set& set, const std::vector<int>& slots, const std::string& dir, const std::string& pattern,
                 bool index_map) {
    std::string before, after;
    int digits;
    if (!name_pattern(pattern, before, after, digits))
        return zt_usage("--name-format takes a name with one %%d or %%0Nd in it, such as walk_%%03d.png");
    const std::string probe = slot_name(before, after, digits, 0);
    if (!zt_picture_known(probe))
        return zt_usage("--name-format: %s is not a picture format zeptool writes", zt_extension(probe).c_str());
    if (index_map && zt_extension(probe) != "png") return zt_usage("--index-map writes PNG files");
    if (make_dir(dir)) return 1;
    const bool png = zt_extension(probe) == "png";
    for (int n : slots) {
        const std::string path = dir + "/" + slot_name(before, after, digits, n);
        block b = set.slots[n];
        if (png ? write_png(path, zt_pixels(b), zt_width(b), zt_height(b), set.pal, index_map)
                : zt_save_picture(path, b, set.pal))
            return 1;
    }
    return 0;
}

typedef zt_list_frame ani_frame;
typedef zt_list ani_list;


// Reads the lists named in "A.ani,B.ani"; frames showing an empty slot, or
// one outside the slots exported, are left out with a warning.
int read_lists(const std::string& names, const zt_set& set, int first, int last, int64_t unit,
               std::vector<ani_list>& lists) {
    size_t start = 0;
    while (start <= names.size()) {
        size_t comma = names.find(',', start);
        const std::string path = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? names.size() + 1 : comma + 1;
        if (path.empty()) return zt_usage("--ani takes LIST.ani or a comma-separated list of them");
        std::vector<uint8_t> text;
        std::string err;
        if (!zt_readfile(path, text, err)) return zt_fail("cannot read %s: %s", path.c_str(), err.c_str());
        zt_ani ani;
        zt_ani_read(text.data(), text.size(), ani);
        if (!ani.lines) return zt_fail("%s: not an animation list", path.c_str());
        ani_list list;
        list.name = zt_stem(path);
        list.saved = zt_ani_save(ani);
        for (int s : zt_ani_frames(ani)) {
            const int sprite = ani.sprite[s];
            if (sprite < first || sprite > last || !set.slots[sprite]) {
                zt_warn("%s: sequence slot %d shows sprite %d, which is %s; left out",
                        path.c_str(), s, sprite, set.slots[sprite] ? "outside --slots" : "empty");
                continue;
            }
            list.frames.push_back({sprite, int64_t(ani.delay[s]) * unit});
        }
        if (list.frames.empty())
            zt_warn("%s: no frames to show; the list is left out",
                    path.c_str());
        lists.push_back(list);
    }
    return 0;
}

struct sheet_options {
    int columns = 16, padding = 0, margin = 0;
    int32_t cell_w = 0, cell_h = 0;  // 0: the largest sprite's
    bool keep_slots = false;
    int first = 0;  // the slot of grid cell 0 with keep_slots
    zt_atlas_form form = zt_atlas_form::hash;
    std::string tsx;
    bool index_map = false;
};

// Text as an XML attribute value: the markup characters and the blanks an
// attribute would lose as references, and every byte XML cannot hold (the
// other control characters, bytes that are not UTF-8, U+FFFE and U+FFFF)
// as U+FFFD.
std::string xml_text(const std::string& s) {
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = p[i];
        unsigned long code = 0;
        const size_t len = c >= 0x80 ? zep_utf8_sequence(p + i, s.size() - i, &code) : 1;
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c == '\t') out += "&#9;";
        else if (c == '\n') out += "&#10;";
        else if (c == '\r') out += "&#13;";
        else if (c < 0x20 || c == 0x7F || !len || code == 0xFFFE || code == 0xFFFF) out += "\xEF\xBF\xBD";
        else out.append(s, i, len);
        i += len ? len : 1;
    }
    return out;
}

// A tile's animation: the tiles it shows in turn, each for its milliseconds.
typedef std::vector<std::pair<size_t, int64_t>> tile_animation;

// A tileset of the sheet's grid: tile n is cell n, each occupied one carrying
// its slot as a property, and the first tile of each animation list its
// frames.
std::string tileset(const std::string& name, const std::string& image, int64_t sw, int64_t sh, int32_t cw,
                    int32_t ch, int64_t cols, int64_t rows, const sheet_options& so, const std::vector<int>& cells,
                    const std::map<size_t, tile_animation>& animations) {
    char line[512];
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.10\" name=\"" + xml_text(name) + "\"";
    snprintf(line, sizeof line,
             " tilewidth=\"%d\" tileheight=\"%d\" spacing=\"%d\" margin=\"%d\" tilecount=\"%lld\" columns=\"%lld\">\n",
             int(cw), int(ch), so.padding, so.margin, (long long)(cols * rows), (long long)cols);
    s += line;
    s += " <image source=\"" + xml_text(image) + "\" width=\"" + std::to_string(sw) + "\" height=\"" +
         std::to_string(sh) + "\"/>\n";
    for (size_t i = 0; i < cells.size(); i++) {
        if (cells[i] < 0) continue;
        snprintf(line, sizeof line,
                 " <tile id=\"%zu\">\n  <properties>\n   <property name=\"slot\" type=\"int\" value=\"%d\"/>\n"
                 "  </properties>\n",
                 i, cells[i]);
        s += line;
        auto a = animations.find(i);
        if (a != animations.end()) {
            s += "  <animation>\n";
            for (const auto& fr : a->second) {
                snprintf(line, sizeof line, "   <frame tileid=\"%zu\" duration=\"%lld\"/>\n", fr.first,
                         (long long)fr.second);
                s += line;
            }
            s += "  </animation>\n";
        }
        s += " </tile>\n";
    }
    return s + "</tileset>\n";
}

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of(OS_SEPARATORS);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int export_sheet(const zt_set& set, const std::vector<int>& slots, const std::vector<ani_list>* lists,
                 const std::string& sheet, const sheet_options& so) {
    // The grid's cells: the slots in order, or with keep_slots every slot
    // from the first on, empty ones as blank cells (-1).
    std::vector<int> cells;
    if (so.keep_slots)
        for (int n = so.first; n <= slots.back(); n++) cells.push_back(set.slots[n] ? n : -1);
    else
        cells = slots;
    int32_t cw = so.cell_w, ch = so.cell_h;
    for (int n : slots) {
        const int32_t w = zt_width(set.slots[n]), h = zt_height(set.slots[n]);
        if (so.cell_w && (w > cw || h > ch))
            return zt_fail("slot %d is %dx%d, larger than the %dx%d cell", n, int(w), int(h), int(cw), int(ch));
        cw = std::max(cw, w);
        ch = std::max(ch, h);
    }
    const int64_t count = int64_t(cells.size());
    const int64_t cols = std::min<int64_t>(so.columns, count), rows = (count + cols - 1) / cols;
    const int64_t sw = cols * cw + (cols - 1) * so.padding + 2 * so.margin;
    const int64_t sh = rows * ch + (rows - 1) * so.padding + 2 * so.margin;
    if (sw > ZEP_MAX_PICTURE_SIDE || sh > ZEP_MAX_PICTURE_SIDE)
        return zt_fail("%s: the sheet would be %lldx%lld pixels, more than %d a side; use other --columns or --slots",
                       sheet.c_str(), (long long)sw, (long long)sh, int(ZEP_MAX_PICTURE_SIDE));
    std::vector<uint8_t> px(size_t(sw) * size_t(sh), 0);
    zt_atlas atlas;
    atlas.image = base_name(sheet);
    atlas.width = int32_t(sw);
    atlas.height = int32_t(sh);
    atlas.columns = int32_t(cols);
    atlas.padding = so.padding;
    atlas.margin = so.margin;
    atlas.cell_w = cw;
    atlas.cell_h = ch;
    std::vector<zt_atlas_frame> at(ZT_SLOTS);  // each slot's rectangle
    for (int64_t i = 0; i < count; i++) {
        const int n = cells[size_t(i)];
        if (n < 0) continue;
        const block b = set.slots[n];
        const int32_t w = zt_width(b), h = zt_height(b);
        const int64_t x = so.margin + (i % cols) * (cw + so.padding), y = so.margin + (i / cols) * (ch + so.padding);
        for (int32_t r = 0; r < h; r++)
            memcpy(px.data() + size_t(y + r) * size_t(sw) + size_t(x), zt_pixels(b) + size_t(r) * size_t(w), size_t(w));
        zt_atlas_frame& f = at[size_t(n)];
        f.name = std::to_string(n);
        f.slot = n;
        f.x = int32_t(x);
        f.y = int32_t(y);
        f.w = w;
        f.h = h;
        if (!lists) atlas.frames.push_back(f);
    }
    if (lists)
        for (const ani_list& l : *lists) {
            if (l.frames.empty()) continue;
            zt_atlas_tag tag;
            tag.name = l.name;
            tag.from = int(atlas.frames.size());
            for (const ani_frame& af : l.frames) {
                zt_atlas_frame f = at[size_t(af.slot)];
                f.name = std::to_string(atlas.frames.size());
                f.duration = af.duration;
                atlas.frames.push_back(f);
            }
            tag.to = int(atlas.frames.size()) - 1;
            atlas.tags.push_back(tag);
        }

    if (write_png(sheet, px.data(), int32_t(sw), int32_t(sh), set.pal, so.index_map)) return 1;
    if (write_text(zt_with_extension(sheet, "json"), zt_atlas_write(atlas, so.form))) return 1;
    if (so.tsx.empty()) return 0;
    // Each list plays on the tile of its first frame; a tile plays one list.
    std::map<size_t, tile_animation> animations;
    if (lists) {
        std::vector<size_t> cell_of(ZT_SLOTS, 0);
        for (size_t i = 0; i < cells.size(); i++)
            if (cells[i] >= 0) cell_of[size_t(cells[i])] = i;
        for (const ani_list& l : *lists) {
            if (l.frames.empty()) continue;
            const size_t first_tile = cell_of[size_t(l.frames[0].slot)];
            if (animations.count(first_tile)) {
                zt_warn("%s: %s starts on the tile of another list; the tileset plays only the first", so.tsx.c_str(),
                        l.name.c_str());
                continue;
            }
            tile_animation& ta = animations[first_tile];
            for (const ani_frame& af : l.frames) ta.push_back({cell_of[size_t(af.slot)], af.duration});
        }
    }
    return write_text(so.tsx, tileset(zt_stem(sheet), atlas.image, sw, sh, cw, ch, cols, rows, so, cells, animations));
}

// path with "-name" before its extension: ("a/hero.png", "night") -> "a/hero-night.png".
std::string with_suffix(const std::string& path, const std::string& name) {
    const size_t slash = path.find_last_of(OS_SEPARATORS), dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "-" + name;
    return path.substr(0, dot) + "-" + name + path.substr(dot);
}

bool pair(const std::string& text, char sep, int64_t lo, int64_t hi, int64_t& a, int64_t& b) {
    size_t at = text.find(sep);
    return at != std::string::npos && zt_number(text.substr(0, at), lo, hi, a) &&
           zt_number(text.substr(at + 1), lo, hi, b);
}

}  // namespace

int zt_export(const zt_args& args) {
    zt_options o;
    if (zt_parse(args,
                 {"slots", "columns", "padding", "margin", "cell", "data-format", "ani", "unit", "tsx", "name-format",
                  "palette"},
                 {"sheet", "keep-slots", "index-map"}, o))
        return 2;
    if (o.pos.size() != 2) return zt_usage("export needs SET.spr and an output");
    int first = 0, last = SPRITE_LAST_SLOT;
    if (o.has("slots") && !slot_range(o.value("slots"), first, last))
        return zt_usage("--slots takes A-B or A, slots 0-2000");
    const bool sheet = o.has("sheet");
    const std::string out_ext = zt_extension(o.pos[1]);
    const bool ase = !sheet && (out_ext == "aseprite" || out_ext == "ase");
    for (const char* opt : {"columns", "padding", "margin", "cell", "data-format", "ani", "unit", "tsx", "keep-slots"})
        if (!sheet && o.has(opt) && !(ase && (!strcmp(opt, "ani") || !strcmp(opt, "unit"))))
            return zt_usage("--%s goes with --sheet%s", opt, !strcmp(opt, "ani") || !strcmp(opt, "unit") ? " or an .aseprite file" : "");
    if (ase && o.has("name-format")) return zt_usage("--name-format goes with one file per slot, not an .aseprite file");
    if (sheet && o.has("name-format")) return zt_usage("--name-format goes with one file per slot, not --sheet");
    if (o.has("unit") && !o.has("ani")) return zt_usage("--unit goes with --ani");
    sheet_options so;
    so.first = first;
    int64_t v, w;
    if (o.has("columns")) {
        if (!zt_number(o.value("columns"), 1, 2001, v)) return zt_usage("--columns takes a number from 1 to 2001");
        so.columns = int(v);
    }
    if (o.has("padding")) {
        if (!zt_number(o.value("padding"), 0, 1024, v)) return zt_usage("--padding takes a number from 0 to 1024");
        so.padding = int(v);
    }
    if (o.has("margin")) {
        if (!zt_number(o.value("margin"), 0, 1024, v)) return zt_usage("--margin takes a number from 0 to 1024");
        so.margin = int(v);
    }
    if (o.has("cell")) {
        if (!pair(o.value("cell"), 'x', 1, ZEP_MAX_PICTURE_SIDE, v, w)) return zt_usage("--cell takes WxH, such as 16x16");
        so.cell_w = int32_t(v);
        so.cell_h = int32_t(w);
    }
    so.keep_slots = o.has("keep-slots");
    if (o.has("data-format")) {
        const std::string& f = o.value("data-format");
        if (f == "hash") so.form = zt_atlas_form::hash;
        else if (f == "array") so.form = zt_atlas_form::array;
        else if (f == "zep") so.form = zt_atlas_form::zep;
        else return zt_usage("--data-format takes hash, array or zep");
    }
    if (so.form == zt_atlas_form::zep && o.has("ani"))
        return zt_usage("the zep form carries no animations; use --data-format hash or array with --ani");
    int64_t unit = 10;
    if (o.has("unit") && !zt_number(o.value("unit"), 0, 60000, unit))
        return zt_usage("--unit takes milliseconds from 0 to 60000");
    if (o.has("tsx")) {
        so.tsx = o.value("tsx");
        if (zt_extension(so.tsx) != "tsx") return zt_usage("the tileset is a .tsx file");
    }
    if (sheet && zt_extension(o.pos[1]) != "png") return zt_usage("the sheet is a .png file");

    zt_set set;
    if (zt_load_set(o.pos[0], set)) return 1;
    std::vector<ani_list> lists;
    std::set<int> shown;
    if (o.has("ani")) {
        if (read_lists(o.value("ani"), set, first, last, unit, lists)) return 1;
        for (const ani_list& l : lists)
            for (const ani_frame& f : l.frames) shown.insert(f.slot);
    }
    std::vector<int> slots;
    for (int n = first; n <= last; n++)
        if (set.slots[n] && (!o.has("ani") || shown.count(n))) slots.push_back(n);
    if (slots.empty()) {
        if (o.has("ani")) return zt_fail("the animation lists show no sprite of %s", o.pos[0].c_str());
        return zt_fail("%s: no sprites in slots %d-%d", o.pos[0].c_str(), first, last);
    }
    so.index_map = o.has("index-map");
    if (so.index_map && (ase || o.has("palette")))
        return zt_usage("--index-map writes the indices alone, so neither .aseprite files nor --palette go with it");
    const std::string pattern = o.has("name-format") ? o.value("name-format") : "%04d.png";
    auto run = [&](const std::string& out, const sheet_options& opts) {
        if (sheet) return export_sheet(set, slots, o.has("ani") ? &lists : nullptr, out, opts);
        if (ase) return zt_export_ase(set, slots, o.has("ani") ? &lists : nullptr, out);
        return export_files(set, slots, out, pattern, so.index_map);
    };
    if (!o.has("palette")) return run(o.pos[1], so);
    // The same indices under each palette: DIR/NAME/ for files a slot, or
    // OUT-NAME.EXT (its description and tileset named alike), NAME being the
    // palette file's name without its extension.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> variants;
    const std::string& names = o.value("palette");
    for (size_t start = 0; start <= names.size();) {
        size_t comma = names.find(',', start);
        const std::string path = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? names.size() + 1 : comma + 1;
        if (path.empty()) return zt_usage("--palette takes PALETTE or a comma-separated list of them");
        std::vector<uint8_t> pal(WPAL_BYTES);
        if (zt_load_palette(path, pal.data())) return 1;
        variants.push_back({zt_stem(path), pal});
    }
    if (!sheet && !ase && make_dir(o.pos[1])) return 1;
    for (const auto& v : variants) {
        memcpy(set.pal, v.second.data(), WPAL_BYTES);
        sheet_options opts = so;
        if (!opts.tsx.empty()) opts.tsx = with_suffix(so.tsx, v.first);
        const std::string out = sheet || ase ? with_suffix(o.pos[1], v.first) : o.pos[1] + "/" + v.first;
        if (run(out, opts)) return 1;
    }
    return 0;
}
