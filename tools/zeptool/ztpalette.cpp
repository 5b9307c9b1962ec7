// Palette files: text and binary forms in, any form out.
#include "tools/zeptool/ztpalette.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztgif.h"
#include "tools/zeptool/ztpng.h"

namespace {

struct form_name {
    zt_pal_form form;
    const char* name;
    const char* ext;
};
const form_name forms[] = {
    {zt_pal_form::raw, "raw", "pal"},  {zt_pal_form::jasc, "jasc", nullptr}, {zt_pal_form::gpl, "gpl", "gpl"},
    {zt_pal_form::act, "act", "act"},  {zt_pal_form::hex, "hex", "hex"},     {zt_pal_form::txt, "txt", "txt"},
    {zt_pal_form::picture, "picture", nullptr},
};

// The text a line at a time, without line ends and carriage returns; a NUL
// ends the text.  Only the line at hand is kept, and only its first
// LINE_KEPT bytes: no palette line is longer, and a longer one is marked by
// a byte that no form accepts, so memory stays small whatever the file
// holds.
constexpr size_t LINE_KEPT = 256;
struct line_reader {
    const std::vector<uint8_t>& data;
    size_t at = 0;
    size_t number = 0;  // of the line next() gave last, from 0
    bool any = false;
    explicit line_reader(const std::vector<uint8_t>& d) : data(d) {}
    // The next line into line; false at the end (a last line without a
    // line end counts, an empty one does not).
    bool next(std::string& line) {
        line.clear();
        if (at >= data.size() || !data[at]) return false;
        if (any) number++;
        any = true;
        bool cut = false;
        while (at < data.size() && data[at] && data[at] != '\n') {
            const uint8_t c = data[at++];
            if (c == '\r') continue;
            if (line.size() < LINE_KEPT) line += char(c);
            else cut = true;
        }
        if (at < data.size() && data[at] == '\n') at++;
        if (cut) line += '\x01';
        return true;
    }
};

bool starts(const std::string& s, const char* prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Up to n whole numbers 0-255 separated by blanks at the start of s;
// returns how many were read.
int numbers(const std::string& s, int n, int* out, size_t& end) {
    size_t p = 0;
    int got = 0;
    while (got < n) {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) p++;
        size_t q = p;
        int v = 0;
        while (q < s.size() && s[q] >= '0' && s[q] <= '9' && q - p < 4) v = v * 10 + (s[q++] - '0');
        if (q == p || v > 255 || (q < s.size() && s[q] != ' ' && s[q] != '\t')) break;
        out[got++] = v;
        p = q;
    }
    end = p;
    return got;
}

bool add(zt_palette& pal, int r, int g, int b, const char* form, std::string& err) {
    if (pal.entries >= 256) {
        err = std::string("a ") + form + " palette of more than 256 colours";
        return false;
    }
    uint8_t* e = pal.rgb + pal.entries++ * 3;
    e[0] = uint8_t(r);
    e[1] = uint8_t(g);
    e[2] = uint8_t(b);
    return true;
}

std::string line_error(size_t line, const char* what) { return "line " + std::to_string(line + 1) + ": " + what; }

// The reader stands after the first line.
bool read_jasc(line_reader& in, zt_palette& pal, std::string& err) {
    std::string line;
    if (!in.next(line) || trim(line) != "0100") return err = "a JASC-PAL file without its version line 0100", false;
    if (!in.next(line)) return err = "a JASC-PAL file without its version line 0100", false;
    int count[1];
    size_t end;
    const std::string n = trim(line);
    if (numbers(n, 1, count, end) != 1 || end != n.size()) {
        // Counts above 255 do not fit numbers(); read them here.
        if (n != "256") return err = line_error(in.number, "not a colour count 1-256"), false;
        count[0] = 256;
    }
    if (count[0] < 1) return err = line_error(in.number, "not a colour count 1-256"), false;
    for (int i = 0; i < count[0]; i++) {
        if (!in.next(line)) return err = "fewer colour lines than the count says", false;
        int c[3];
        const std::string l = trim(line);
        if (numbers(l, 3, c, end) != 3 || end != l.size())
            return err = line_error(in.number, "not three numbers 0-255"), false;
        if (!add(pal, c[0], c[1], c[2], "JASC-PAL", err)) return false;
    }
    return true;
}

// The reader stands after the first line.
bool read_gpl(line_reader& in, zt_palette& pal, std::string& err) {
    int channels = 3;
    std::string line;
    while (in.next(line)) {
        const std::string l = trim(line);
        if (l.empty() || l[0] == '#') continue;
        if (starts(l, "Name:") || starts(l, "Columns:")) continue;
        if (starts(l, "Channels:")) {
            const std::string c = trim(l.substr(9));
            if (c == "RGBA") channels = 4;
            else if (c == "RGB") channels = 3;
            else return err = line_error(in.number, "channels other than RGB and RGBA"), false;
            continue;
        }
        int c[4];
        size_t end;
        if (numbers(l, channels, c, end) != channels) {
            const std::string what = channels == 4 ? "not four numbers 0-255" : "not three numbers 0-255";
            return err = line_error(in.number, what.c_str()), false;
        }
        if (!add(pal, c[0], c[1], c[2], "GIMP Palette", err)) return false;
    }
    if (!pal.entries) return err = "a palette file without colours", false;
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBB" (digits only) as a number; -1 for anything else.
long hex_value(const std::string& s) {
    long v = 0;
    for (char c : s) {
        int d = hex_digit(c);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return s.empty() ? -1 : v;
}

// .hex: RRGGBB a line (a # before it is allowed); .txt: AARRGGBB a line
// after comment lines starting with ";".
bool read_hex_lines(line_reader& in, bool with_alpha, zt_palette& pal, std::string& err) {
    std::string line;
    while (in.next(line)) {
        std::string l = trim(line);
        if (l.empty() || (with_alpha && l[0] == ';')) continue;
        if (!with_alpha && l[0] == '#') l = l.substr(1);
        const size_t digits = with_alpha ? 8 : 6;
        const long v = l.size() == digits ? hex_value(l) : -1;
        if (v < 0) return err = line_error(in.number, with_alpha ? "not a colour AARRGGBB" : "not a colour RRGGBB"), false;
        if (!add(pal, int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255), with_alpha ? ".txt" : ".hex", err))
            return false;
    }
    if (!pal.entries) return err = "a palette file without colours", false;
    return true;
}

bool looks_like_text(const std::vector<uint8_t>& data) {
    for (uint8_t c : data)
        if (c < 9 || (c > 13 && c < 32) || c == 127) return false;
    return !data.empty();
}

bool read_picture(const std::string& path, const std::vector<uint8_t>& data, zt_palette& pal, std::string& err) {
    pal.form = zt_pal_form::picture;
    if (zt_png_signature(data.data(), data.size())) {
        zt_png_image img;
        if (!zt_png_decode(data.data(), data.size(), img, err)) return false;
        if (!img.indexed) return err = "a PNG without a palette", false;
        memcpy(pal.rgb, img.pal8, sizeof pal.rgb);
        pal.entries = img.entries;
        return true;
    }
    // What the content says it is, else the extension.
    std::string ext = zt_picture_format_of(path, data.data(), data.size());
    if (ext.empty()) ext = zt_extension(path);
    if (ext == "gif") {
        // The colour table as the file has it, in 8 bits.
        zt_gif_movie m;
        if (!zt_gif_decode(data.data(), data.size(), 1, m, err)) return err = "not a readable GIF: " + err, false;
        memcpy(pal.rgb, m.table, sizeof pal.rgb);
        pal.entries = std::max(1, m.table_entries);
        pal.form = zt_pal_form::picture;
        return true;
    }
    zt_picture pic;
    if (zt_decode_picture(path, ext, data, pic)) {
        err.clear();  // said already
        return false;
    }
    if (pic.truecolour) return err = "a truecolour picture carries no palette", false;
    if (!pic.has_palette) return err = "a " + pic.format + " picture carries no palette", false;
    zt_palette_from6(pic.pal, pal);
    pal.form = zt_pal_form::picture;
    return true;
}

void put(std::vector<uint8_t>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

const char* zt_pal_form_name(zt_pal_form form) {
    for (const form_name& f : forms)
        if (f.form == form) return f.name;
    return "?";
}

bool zt_pal_form_named(const std::string& name, zt_pal_form& form) {
    for (const form_name& f : forms)
        if (name == f.name && f.form != zt_pal_form::picture) {
            form = f.form;
            return true;
        }
    return false;
}

bool zt_pal_form_for_path(const std::string& path, zt_pal_form& form) {
    const std::string ext = zt_extension(path);
    for (const form_name& f : forms)
        if (f.ext && ext == f.ext) {
            form = f.form;
            return true;
        }
    return false;
}

bool zt_palette_decode(const std::string& path, const std::vector<uint8_t>& data, zt_palette& pal, std::string& err) {
    pal = zt_palette();
    const std::string ext = zt_extension(path);
    // A colour table of its own size is binary, whatever its bytes spell: 768
    // bytes of colours can read as a text palette's first line.
    const bool table_sized = data.size() == 768 || data.size() == 772;
    // Text forms by their first line, then by extension.
    if (!(ext == "act" && table_sized) && looks_like_text(data)) {
        line_reader in(data);
        std::string line;
        in.next(line);
        const std::string first = trim(line);
        if (first == "JASC-PAL") {
            pal.form = zt_pal_form::jasc;
            return read_jasc(in, pal, err);
        }
        if (first == "GIMP Palette") {
            pal.form = zt_pal_form::gpl;
            return read_gpl(in, pal, err);
        }
        if (ext == "hex" || ext == "txt") {
            pal.form = ext == "hex" ? zt_pal_form::hex : zt_pal_form::txt;
            line_reader from_start(data);
            return read_hex_lines(from_start, ext == "txt", pal, err);
        }
    }
    if (ext == "act" || (data.size() == 772 && ext != "pal")) {
        if (data.size() != 768 && data.size() != 772)
            return err = "not a colour table (" + std::to_string(data.size()) + " bytes, one has 768 or 772)", false;
        pal.form = zt_pal_form::act;
        memcpy(pal.rgb, data.data(), 768);
        pal.entries = 256;
        if (data.size() == 772) {
            const int n = data[768] << 8 | data[769];
            if (n >= 1 && n <= 256) pal.entries = n;
            memset(pal.rgb + pal.entries * 3, 0, size_t(256 - pal.entries) * 3);
        }
        return true;
    }
    if (ext == "pal" && data.size() == 768) {
        uint8_t pal6[768];
        for (int i = 0; i < 768; i++) pal6[i] = data[size_t(i)] > 63 ? 63 : data[size_t(i)];
        zt_palette_from6(pal6, pal);
        return true;
    }
    if (zt_is_sprite_file(data)) {
        zt_set set;
        sprites_decode(data.data(), data.size(), set.pal, set.slots, 0, SPRITE_LAST_SLOT);
        zt_palette_from6(set.pal, pal);
        pal.form = zt_pal_form::picture;
        return true;
    }
    const std::string sniffed = zt_picture_sniff(data.data(), data.size());
    if (zt_picture_known(path) || (!sniffed.empty() && sniffed != "aseprite")) return read_picture(path, data, pal, err);
    if (ext == "pal")
        return err = "not a palette file (" + std::to_string(data.size()) +
                     " bytes, a raw palette has 768, and the text forms start JASC-PAL or GIMP Palette)",
               false;
    return err = "not a palette file zeptool knows (raw .pal, JASC-PAL, .gpl, .act, .hex, .txt or a picture)", false;
}

std::vector<uint8_t> zt_palette_encode(const zt_palette& pal, zt_pal_form form, const std::string& name) {
    std::vector<uint8_t> out;
    const int n = pal.entries;
    char line[64];
    switch (form) {
        case zt_pal_form::raw: {
            uint8_t pal6[768];
            zt_palette_to6(pal, pal6);
            out.assign(pal6, pal6 + 768);
            break;
        }
        case zt_pal_form::jasc:
            put(out, "JASC-PAL\r\n0100\r\n" + std::to_string(n) + "\r\n");
            for (int i = 0; i < n; i++) {
                snprintf(line, sizeof line, "%d %d %d\r\n", pal.rgb[i * 3], pal.rgb[i * 3 + 1], pal.rgb[i * 3 + 2]);
                put(out, line);
            }
            break;
        case zt_pal_form::gpl: {
            std::string clean;
            for (char c : name) clean += (c == '\n' || c == '\r') ? ' ' : c;
            put(out, "GIMP Palette\nName: " + clean + "\nColumns: 16\n#\n");
            for (int i = 0; i < n; i++) {
                snprintf(line, sizeof line, "%3d %3d %3d\tIndex %d\n", pal.rgb[i * 3], pal.rgb[i * 3 + 1],
                         pal.rgb[i * 3 + 2], i);
                put(out, line);
            }
            break;
        }
        case zt_pal_form::act:
            out.assign(pal.rgb, pal.rgb + 768);
            if (n < 256) {
                // The count and "no transparent colour".
                const uint8_t tail[] = {uint8_t(n >> 8), uint8_t(n), 0xFF, 0xFF};
                out.insert(out.end(), tail, tail + 4);
            }
            break;
        case zt_pal_form::hex:
        case zt_pal_form::txt:
            if (form == zt_pal_form::txt) put(out, "; palette of " + std::to_string(n) + " colours, AARRGGBB\n");
            for (int i = 0; i < n; i++) {
                snprintf(line, sizeof line, form == zt_pal_form::txt ? "FF%02X%02X%02X\n" : "%02x%02x%02x\n",
                         pal.rgb[i * 3], pal.rgb[i * 3 + 1], pal.rgb[i * 3 + 2]);
                put(out, line);
            }
            break;
        case zt_pal_form::picture: break;
    }
    return out;
}

int zt_palette_to6(const zt_palette& pal, uint8_t* pal6) {
    int changed = 0;
    for (int i = 0; i < 256; i++) {
        bool same = true;
        for (int k = 0; k < 3; k++) {
            const uint8_t v = pal.rgb[i * 3 + k];
            pal6[i * 3 + k] = zt_to6(v);
            same = same && zt_to8(zt_to6(v)) == v;
        }
        if (!same && i < pal.entries) changed++;
    }
    return changed;
}

void zt_palette_from6(const uint8_t* pal6, zt_palette& pal) {
    for (int i = 0; i < 768; i++) pal.rgb[i] = zt_to8(pal6[i]);
    pal.entries = 256;
}

int zt_load_palette(const std::string& path, uint8_t* pal6) {
    std::vector<uint8_t> data;
    std::string err;
    if (!zt_readfile(path, data, err)) return zt_fail("cannot read %s: %s", path.c_str(), err.c_str());
    zt_palette pal;
    if (!zt_palette_decode(path, data, pal, err)) return err.empty() ? 1 : zt_fail("%s: %s", path.c_str(), err.c_str());
    const int changed = zt_palette_to6(pal, pal6);
    if (changed)
        zt_note("%s: %d of %d colours changed going from 8 to 6 bits a component", path.c_str(),
                changed, pal.entries);
    return 0;
}
