// zeptool export: the sprites of a set as one PNG per slot, or one sheet
// with a JSON description of where each slot went.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztpng.h"

// "A-B" or "A", within 0-2000.
static bool slot_range(const std::string& text, int& first, int& last) {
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

static int write_png(const std::string& path, const uint8_t* px, int32_t w, int32_t h, const uint8_t* pal) {
    std::vector<uint8_t> out;
    std::string err;
    if (!zt_png_encode(px, w, h, pal, 256, true, out, err)) return zt_fail("%s: %s", path.c_str(), err.c_str());
    return zt_writefile(path, out) ? 0 : 1;
}

static int export_files(const zt_set& set, const std::vector<int>& slots, const std::string& dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) {
        if (mkdir(dir.c_str(), 0777) != 0) return zt_fail("cannot make directory %s: %s", dir.c_str(), strerror(errno));
    } else if (!S_ISDIR(st.st_mode)) {
        return zt_fail("%s: not a directory", dir.c_str());
    }
    for (int n : slots) {
        char name[16];
        snprintf(name, sizeof name, "/%04d.png", n);
        block b = set.slots[n];
        if (write_png(dir + name, zt_pixels(b), zt_width(b), zt_height(b), set.pal)) return 1;
    }
    return 0;
}

static std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

static int export_sheet(const zt_set& set, const std::vector<int>& slots, const std::string& sheet, int columns,
                        int padding) {
    int32_t cw = 0, ch = 0;
    for (int n : slots) {
        cw = std::max(cw, zt_width(set.slots[n]));
        ch = std::max(ch, zt_height(set.slots[n]));
    }
    const int64_t count = int64_t(slots.size());
    const int64_t cols = std::min<int64_t>(columns, count), rows = (count + cols - 1) / cols;
    const int64_t sw = cols * cw + (cols - 1) * padding, sh = rows * ch + (rows - 1) * padding;
    if (sw > ZEP_MAX_PICTURE_SIDE || sh > ZEP_MAX_PICTURE_SIDE)
        return zt_fail("%s: the sheet would be %lldx%lld pixels, more than %d a side; use other --columns or --slots",
                       sheet.c_str(), (long long)sw, (long long)sh, int(ZEP_MAX_PICTURE_SIDE));
    std::vector<uint8_t> px(size_t(sw) * size_t(sh), 0);
    std::string sprites;
    for (int64_t i = 0; i < count; i++) {
        const block b = set.slots[slots[size_t(i)]];
        const int32_t w = zt_width(b), h = zt_height(b);
        const int64_t x = (i % cols) * (cw + padding), y = (i / cols) * (ch + padding);
        for (int32_t r = 0; r < h; r++)
            memcpy(px.data() + size_t(y + r) * size_t(sw) + size_t(x), zt_pixels(b) + size_t(r) * size_t(w), size_t(w));
        char line[160];
        snprintf(line, sizeof line, "%s    {\"slot\": %d, \"x\": %lld, \"y\": %lld, \"w\": %d, \"h\": %d}",
                 i ? ",\n" : "", slots[size_t(i)], (long long)x, (long long)y, int(w), int(h));
        sprites += line;
    }
    size_t slash = sheet.find_last_of('/');
    std::string image = slash == std::string::npos ? sheet : sheet.substr(slash + 1);
    char head[256];
    snprintf(head, sizeof head,
             "  \"width\": %lld,\n  \"height\": %lld,\n  \"columns\": %lld,\n  \"padding\": %d,\n"
             "  \"cell\": {\"w\": %d, \"h\": %d},\n",
             (long long)sw, (long long)sh, (long long)cols, padding, int(cw), int(ch));
    std::string json = "{\n  \"image\": " + json_string(image) + ",\n" + head + "  \"sprites\": [\n" + sprites + "\n  ]\n}\n";

    if (write_png(sheet, px.data(), int32_t(sw), int32_t(sh), set.pal)) return 1;
    std::string jpath = zt_with_extension(sheet, "json");
    return zt_writefile(jpath, std::vector<uint8_t>(json.begin(), json.end())) ? 0 : 1;
}

int zt_export(const zt_args& args) {
    zt_options o;
    if (zt_parse(args, {"slots", "columns", "padding"}, {"sheet"}, o)) return 2;
    if (o.pos.size() != 2) return zt_usage("export needs SET.spr and an output");
    int first = 0, last = SPRITE_LAST_SLOT;
    if (o.has("slots") && !slot_range(o.value("slots"), first, last))
        return zt_usage("--slots takes A-B or A, slots 0-2000");
    const bool sheet = o.has("sheet");
    int64_t columns = 16, padding = 0;
    if (!sheet && (o.has("columns") || o.has("padding"))) return zt_usage("--columns and --padding go with --sheet");
    if (o.has("columns") && !zt_number(o.value("columns"), 1, 2001, columns))
        return zt_usage("--columns takes a number from 1 to 2001");
    if (o.has("padding") && !zt_number(o.value("padding"), 0, 1024, padding))
        return zt_usage("--padding takes a number from 0 to 1024");
    if (sheet && zt_extension(o.pos[1]) != "png") return zt_usage("the sheet is a .png file");

    zt_set set;
    if (zt_load_set(o.pos[0], set)) return 1;
    std::vector<int> slots;
    for (int n = first; n <= last; n++)
        if (set.slots[n]) slots.push_back(n);
    if (slots.empty()) return zt_fail("%s: no sprites in slots %d-%d", o.pos[0].c_str(), first, last);
    if (sheet) return export_sheet(set, slots, o.pos[1], int(columns), int(padding));
    return export_files(set, slots, o.pos[1]);
}
