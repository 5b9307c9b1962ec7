// zeptool info: what each file is and what it holds.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "toolkit/formats/wbmp.h"
#include "toolkit/formats/wcel.h"
#include "toolkit/wtext.h"
#include "toolkit/formats/shown.h"
#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztani.h"
#include "tools/zeptool/ztase.h"
#include "tools/zeptool/ztgif.h"
#include "tools/zeptool/ztpalette.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztpng.h"
#include "toolkit/os/os.h"

namespace {

typedef std::vector<uint8_t> bytes;
using ojson = nlohmann::ordered_json;

// With --json each description fills this record instead of printing text.
bool json_mode = false;
ojson record;

ojson palette_json(const uint8_t* pal, int entries) {
    std::set<uint32_t> colours;
    for (int i = 0; i < entries; i++) colours.insert(uint32_t(pal[i * 3] << 16 | pal[i * 3 + 1] << 8 | pal[i * 3 + 2]));
    return {{"entries", entries}, {"distinct", colours.size()}};
}

// "1 frame", "2 frames".
std::string count(size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

uint32_t le16(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8)); }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::string palette_summary(const uint8_t* pal, int entries) {
    std::set<uint32_t> colours;
    for (int i = 0; i < entries; i++) colours.insert(uint32_t(pal[i * 3] << 16 | pal[i * 3 + 1] << 8 | pal[i * 3 + 2]));
    char s[96];
    snprintf(s, sizeof s, "palette of %d entries, %zu distinct colours", entries, colours.size());
    return s;
}

// How many different colour indices the pixels use.
size_t indices_used(const uint8_t* px, size_t n, bool seen[256]) {
    for (size_t i = 0; i < n; i++) seen[px[i]] = true;
    return size_t(std::count(seen, seen + 256, true));
}

// "16x16 x10, 8x8 x2, and 3 more sizes", most frequent first.
std::string size_summary(const std::map<std::pair<int, int>, int>& sizes) {
    std::vector<std::pair<int, std::pair<int, int>>> order;
    for (const auto& s : sizes) order.push_back({-s.second, s.first});
    std::sort(order.begin(), order.end());
    std::string out;
    for (size_t i = 0; i < order.size() && i < 6; i++) {
        char s[48];
        snprintf(s, sizeof s, "%s%dx%d x%d", i ? ", " : "", order[i].second.first, order[i].second.second, -order[i].first);
        out += s;
    }
    if (order.size() > 6) out += ", and " + std::to_string(order.size() - 6) + " more sizes";
    return out;
}

// "0-9, 12, 40-41", cut short after a few runs.
std::string run_summary(const std::vector<int>& list) {
    std::string out;
    int runs = 0;
    for (size_t i = 0; i < list.size();) {
        size_t j = i;
        while (j + 1 < list.size() && list[j + 1] == list[j] + 1) j++;
        if (++runs > 8) return out + ", ...";
        out += (i ? ", " : "") + std::to_string(list[i]);
        if (j > i) out += "-" + std::to_string(list[j]);
        i = j + 1;
    }
    return out;
}

int describe_set(const std::string& path, const bytes& data) {
    zt_set set;
    set.version = uint16_t(le16(data.data()));
    sprites_decode(data.data(), data.size(), set.pal, set.slots, 0, SPRITE_LAST_SLOT);
    std::vector<int> used;
    std::map<std::pair<int, int>, int> sizes;
    bool seen[256] = {};
    size_t colours = 0;
    for (int n = 0; n < ZT_SLOTS; n++) {
        block b = set.slots[n];
        if (!b) continue;
        used.push_back(n);
        sizes[{zt_width(b), zt_height(b)}]++;
        colours = indices_used(zt_pixels(b), size_t(zt_width(b)) * size_t(zt_height(b)), seen);
    }
    if (json_mode) {
        ojson sz = ojson::array();
        for (const auto& z : sizes) sz.push_back({{"w", z.first.first}, {"h", z.first.second}, {"count", z.second}});
        record = {{"kind", "sprite set"}, {"version", set.version}, {"slots", used}, {"sizes", sz},
                  {"palette", palette_json(set.pal, 256)}, {"colours_used", colours}};
        return 0;
    }
    printf("%s: sprite set, version %u%s, %zu of %d slots used%s%s\n", zep_shown(path).c_str(), set.version,
           set.version <= 3 ? " (records from slot 1)" : "", used.size(), ZT_SLOTS, used.empty() ? "" : ": ",
           run_summary(used).c_str());
    if (!used.empty()) printf("  sizes: %s\n", size_summary(sizes).c_str());
    printf("  %s; the sprites use %zu colours\n", palette_summary(set.pal, 256).c_str(), colours);
    return 0;
}

int describe_png(const std::string& path, const bytes& data) {
    static const char* types[] = {"greyscale", "?", "RGB", "palettised", "greyscale with alpha", "?", "RGBA"};
    if (data.size() < 33 || memcmp(data.data() + 12, "IHDR", 4))
        return zt_fail("%s: damaged PNG file (no header)", path.c_str());
    const uint32_t w = be32(data.data() + 16), h = be32(data.data() + 20);
    const int depth = data[24], type = data[25];
    zt_png_image img;
    std::string err;
    if (type != 3) {
        if (json_mode) {
            record = {{"kind", "picture"}, {"format", "PNG"}, {"width", w}, {"height", h}, {"depth", depth},
                      {"colour_type", type < 7 ? types[type] : "?"}, {"palettised", false}};
            return 0;
        }
        printf("%s: PNG picture, %ux%u, %d-bit %s, not palettised\n", zep_shown(path).c_str(), w, h, depth,
               type < 7 ? types[type] : "?");
        return 0;
    }
    if (!zt_png_decode(data.data(), data.size(), img, err)) return zt_fail("%s: %s", path.c_str(), err.c_str());
    bool seen[256] = {};
    size_t used = indices_used(img.pixels.data(), img.pixels.size(), seen);
    if (json_mode) {
        record = {{"kind", "picture"}, {"format", "PNG"}, {"width", img.width}, {"height", img.height},
                  {"depth", depth}, {"colour_type", "palettised"}, {"palettised", true},
                  {"palette", palette_json(img.pal, img.entries)}, {"colours_used", used}};
        return 0;
    }
    printf("%s: PNG picture, %dx%d, %d-bit palettised, %s, %zu colours used\n", zep_shown(path).c_str(), img.width, img.height,
           depth, palette_summary(img.pal, img.entries).c_str(), used);
    return 0;
}

int describe_picture(const std::string& path, const bytes& data, const std::string& ext) {
    zt_picture pic;
    if (zt_decode_picture(path, ext, data, pic)) return 1;
    const int32_t w = zt_width(pic.b), h = zt_height(pic.b);
    bool seen[256] = {};
    size_t used = indices_used(zt_pixels(pic.b), size_t(w) * size_t(h), seen);
    std::string pal = pic.has_palette ? palette_summary(pic.pal, 256) : "no palette";
    std::string extra;
    if (ext == "bmp" && bmp.bitcount != 8) extra = ", " + std::to_string(bmp.bitcount) + " bits a pixel";
    if (json_mode) {
        record = {{"kind", "picture"}, {"format", pic.format}, {"width", w}, {"height", h}, {"colours_used", used}};
        if (pic.has_palette) record["palette"] = palette_json(pic.pal, 256);
        return 0;
    }
    printf("%s: %s picture, %dx%d%s, %s, %zu colours used\n", zep_shown(path).c_str(), pic.format.c_str(), int(w), int(h),
           extra.c_str(), pal.c_str(), used);
    return 0;
}

int describe_font(const std::string& path, const bytes& data) {
    if (!wfontvalid(data.data(), data.size())) return zt_fail("%s: not a font file (damaged or wrong format)", path.c_str());
    const uint8_t* table = data.data() + le16(data.data() + WFONT_TABLE_FIELD);
    std::map<std::pair<int, int>, int> sizes;
    int glyphs = 0, height = 0;
    for (int c = 0; c < WFONT_CHARS; c++) {
        const uint8_t* g = data.data() + le16(table + c * 2);
        int w = int(le16(g)), h = int(le16(g + 2));
        if (!w && !h) continue;
        glyphs++;
        height = std::max(height, h);
        sizes[{w, h}]++;
    }
    if (json_mode) {
        record = {{"kind", "font"}, {"glyphs", glyphs}, {"characters", WFONT_CHARS}, {"height", height},
                  {"bytes", data.size()}};
        return 0;
    }
    printf("%s: font, %d of %d characters with glyphs, height %d, %zu bytes\n", zep_shown(path).c_str(), glyphs, WFONT_CHARS,
           height, data.size());
    if (glyphs) printf("  glyph sizes: %s\n", size_summary(sizes).c_str());
    return 0;
}

int describe_library(const std::string& path, const bytes& data) {
    std::vector<std::pair<std::string, uint32_t>> members;
    bool locked = false;
    if (!zt_library_members(data, members, locked)) return zt_fail("%s: not a data library (damaged or wrong format)", path.c_str());
    if (json_mode) {
        ojson list = ojson::array();
        for (const auto& m : members) list.push_back({{"name", m.first}, {"size", m.second}});
        record = {{"kind", "data library"}, {"password", locked}, {"members", list}};
        return 0;
    }
    printf("%s: data library, %s, %s\n", zep_shown(path).c_str(), count(members.size(), "member").c_str(),
           locked ? "password set" : "no password");
    for (const auto& m : members) printf("  %-12s %10u bytes\n", m.first.c_str(), m.second);
    return 0;
}

int describe_macro(const std::string& path, const bytes& data) {
    if (data.empty() || data.size() % 6) return zt_fail("%s: not a macro file (not whole 6-byte records)", path.c_str());
    const size_t n = data.size() / 6;
    const uint8_t* last = data.data() + (n - 1) * 6;
    const bool ended = le16(last) == 0xFFFF && le16(last + 2) == 0xFFFF && le16(last + 4) == 0xFFFF;
    if (json_mode) {
        record = {{"kind", "macro"}, {"records", ended ? n - 1 : n}, {"end_record", ended}};
        return 0;
    }
    printf("%s: macro, %s%s\n", zep_shown(path).c_str(), count(ended ? n - 1 : n, "record").c_str(),
           ended ? " and the end record" : ", no end record");
    return 0;
}

int describe_ani(const std::string& path, const bytes& data) {
    zt_ani ani;
    zt_ani_read(data.data(), data.size(), ani);
    if (!ani.lines) return zt_fail("%s: not an animation list", path.c_str());
    std::vector<int> frames = zt_ani_frames(ani);
    long total = 0;
    std::string sprites, delays;
    for (int s : frames) {
        total += ani.delay[s];
        sprites += " " + std::to_string(ani.sprite[s]);
        delays += " " + std::to_string(ani.delay[s]);
    }
    if (json_mode) {
        ojson list = ojson::array();
        for (int s : frames) list.push_back({{"sprite", ani.sprite[s]}, {"delay", ani.delay[s]}});
        record = {{"kind", "animation list"}, {"lines", ani.lines}, {"frames", list}, {"total_delay", total}};
        return 0;
    }
    printf("%s: animation list, %s, %s%s, total delay %s\n", zep_shown(path).c_str(), count(size_t(ani.lines), "line").c_str(),
           count(frames.size(), "frame").c_str(), !frames.empty() && frames[0] == 0 ? " (opening with slot 0)" : "",
           count(size_t(total), "unit").c_str());
    if (!frames.empty()) printf("  sprites:%s\n  delays: %s\n", sprites.c_str(), delays.c_str());
    return 0;
}

int describe_palette(const std::string& path, const bytes& data) {
    zt_palette p;
    std::string err;
    if (!zt_palette_decode(path, data, p, err)) return err.empty() ? 1 : zt_fail("%s: %s", path.c_str(), err.c_str());
    uint8_t pal[WPAL_BYTES];
    zt_palette_to6(p, pal);
    if (json_mode) {
        record = {{"kind", "palette"}, {"form", zt_pal_form_name(p.form)}, {"palette", palette_json(pal, p.entries)}};
        return 0;
    }
    printf("%s: palette, %s, %s form\n", zep_shown(path).c_str(), palette_summary(pal, p.entries).c_str(), zt_pal_form_name(p.form));
    return 0;
}

int describe_gif(const std::string& path, const bytes& data) {
    zt_gif_summary g;
    std::string err;
    if (!zt_gif_describe(data.data(), data.size(), g, err)) return zt_fail("%s: damaged GIF: %s", path.c_str(), err.c_str());
    if (json_mode) {
        record = {{"kind", "animation"}, {"format", "GIF"}, {"width", g.width}, {"height", g.height},
                  {"frames", g.frames}, {"duration_cs", g.total_cs}, {"short_frames", g.short_frames}};
        record["loop"] = g.loop < 0 ? ojson(nullptr) : ojson(g.loop);
        return 0;
    }
    std::string loop = g.loop < 0 ? "played once" : g.loop == 0 ? "looping for ever" : "loop count " + std::to_string(g.loop);
    printf("%s: GIF, %dx%d, %s, %lld.%02lld s in all, %s\n", zep_shown(path).c_str(), g.width, g.height,
           count(size_t(g.frames), "frame").c_str(), (long long)(g.total_cs / 100), (long long)(g.total_cs % 100),
           loop.c_str());
    if (g.short_frames)
        printf("  %s under 2 hundredths of a second (shown for a tenth by browsers)\n",
               count(size_t(g.short_frames), "frame").c_str());
    return 0;
}

int describe_ase(const std::string& path, const bytes& data) {
    zt_ase_file f;
    std::string err;
    if (!zt_ase_decode(data.data(), data.size(), f, err))
        return zt_fail("%s: damaged .aseprite file: %s", path.c_str(), err.c_str());
    int64_t ms = 0;
    for (const zt_ase_frame& fr : f.frames) ms += fr.duration;
    const char* depth = f.depth == 8 ? "indexed" : f.depth == 16 ? "greyscale" : "RGBA";
    if (json_mode) {
        ojson tags = ojson::array();
        for (const zt_ase_tag& t : f.tags) tags.push_back({{"name", t.name}, {"from", t.from}, {"to", t.to}});
        record = {{"kind", "animation"}, {"format", "ASEPRITE"}, {"width", f.width}, {"height", f.height},
                  {"depth", depth}, {"frames", f.frames.size()}, {"layers", f.layers.size()}, {"duration_ms", ms},
                  {"tags", tags}};
        return 0;
    }
    printf("%s: .aseprite file, %dx%d, %s, %s, %s, %lld ms in all, %s\n", zep_shown(path).c_str(), int(f.width), int(f.height),
           depth, count(f.frames.size(), "frame").c_str(), count(f.layers.size(), "layer").c_str(), (long long)ms,
           count(f.tags.size(), "tag").c_str());
    for (const zt_ase_tag& t : f.tags) printf("  tag %s: frames %u-%u\n", zep_shown(t.name).c_str(), t.from, t.to);
    return 0;
}

bool base_is(const std::string& path, const char* name) {
    size_t slash = path.find_last_of(OS_SEPARATORS);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : base) c = char(tolower(static_cast<unsigned char>(c)));
    return base == name;
}

int describe(const std::string& path) {
    bytes data;
    std::string err;
    if (!zt_readfile(path, data, err)) return zt_fail("cannot read %s: %s", path.c_str(), err.c_str());
    const std::string ext = zt_extension(path);
    const uint8_t* d = data.data();
    const size_t n = data.size();
    // Files that say what they are come first, whatever their names.
    if (zt_png_signature(d, n)) return describe_png(path, data);
    if (zt_is_sprite_file(data)) return describe_set(path, data);
    if (zt_gif_signature(d, n)) return describe_gif(path, data);
    if (zt_ase_signature(d, n)) return describe_ase(path, data);
    if (n >= size_t(WFONT_SIGNATURE_SIZE) && !memcmp(d, wfont_signature, WFONT_SIGNATURE_SIZE))
        return describe_font(path, data);
    if (n >= 2 && d[0] == 'B' && d[1] == 'M') return describe_picture(path, data, "bmp");
    if (n >= 4 && !memcmp(d, "FORM", 4)) return describe_picture(path, data, "lbm");
    if (n >= 2 && le16(d) == CEL_SIGNATURE) return describe_picture(path, data, "cel");
    // Then by extension.
    if (ext == "wfn") return describe_font(path, data);
    if (ext == "dat") return describe_library(path, data);
    if (ext == "smc" || base_is(path, "sprmacro.tmp")) return describe_macro(path, data);
    if (ext == "ani") return describe_ani(path, data);
    zt_pal_form form;
    zt_palette probe;
    // .txt names all kinds of text; only a palette list is one of ours.
    if (ext == "txt" && !zt_palette_decode(path, data, probe, err)) return zt_fail("%s: not a file zeptool knows", path.c_str());
    if (zt_pal_form_for_path(path, form)) return describe_palette(path, data);
    if (zt_picture_known(path)) return describe_picture(path, data, ext);
    // Last, weaker signs for files with other names.
    std::vector<std::pair<std::string, uint32_t>> members;
    bool locked;
    if (n >= 2 && d[0] == 'Z' && d[1] == 'L' && zt_library_members(data, members, locked)) return describe_library(path, data);
    if (n >= 4 && d[0] == 10 && d[3] == 8) return describe_picture(path, data, "pcx");
    return zt_fail("%s: not a file zeptool knows", path.c_str());
}

}  // namespace

int zt_info(const zt_args& args) {
    zt_options o;
    if (zt_parse(args, {}, {"json"}, o)) return 2;
    if (o.pos.empty()) return zt_usage("info needs at least one FILE");
    json_mode = o.has("json");
    int status = 0;
    for (const std::string& path : o.pos) {
        record = ojson::object();
        const int s = describe(path);
        status |= s;
        if (json_mode && !s) {
            ojson line = {{"file", path}};
            line.update(record);
            printf("%s\n", zt_json_shown(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)).c_str());
        }
    }
    return status;
}
