// Whole files, palettes, sprite sets and pictures for the commands.
#include "tools/zeptool/ztfiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/formats/bytes.h"
#include "toolkit/formats/libr.h"
#include "toolkit/formats/wcel.h"
#include "toolkit/formats/picture.h"
#include "toolkit/formats/wblock.h"
#include "toolkit/formats/wpictures.h"
#include "toolkit/formats/wsave.h"
#include "toolkit/wscreen.h"
#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztase.h"
#include "tools/zeptool/ztgif.h"
#include "tools/zeptool/ztpng.h"
#include "toolkit/os/os.h"

// Why the last save failed, for a message.
static const char* save_failure() {
    const char* why = zep_savefile_reason();
    return *why ? why : "write failed";
}

bool zt_readfile(const std::string& path, std::vector<uint8_t>& data, std::string& err) {
    const char* why = "";
    if (zep_readfile(path.c_str(), data, ZEP_MAX_FILE_BYTES, &why)) return true;
    err = why;
    return false;
}

int zt_writefile(const std::string& path, const std::vector<uint8_t>& data) {
    if (zep_savefile(path.c_str(), data.data(), data.size())) return 1;
    zt_fail("cannot write %s: %s", path.c_str(), save_failure());
    return 0;
}

std::string zt_extension(const std::string& path) {
    size_t slash = path.find_last_of(OS_SEPARATORS);
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string e = path.substr(dot + 1);
    for (char& c : e) c = char(tolower(static_cast<unsigned char>(c)));
    return e;
}

std::string zt_stem(const std::string& path) {
    const size_t slash = path.find_last_of(OS_SEPARATORS);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

std::string zt_with_extension(const std::string& path, const char* ext) {
    size_t slash = path.find_last_of(OS_SEPARATORS);
    size_t dot = path.find_last_of('.');
    std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
    return stem + "." + ext;
}

block zt_newblock(int32_t w, int32_t h) {
    if (!zep_picture_size_ok(w, h)) return nullptr;
    return wallocblock(int16_t(w), int16_t(h));
}

zt_set::~zt_set() {
    for (block& b : slots)
        if (b) {
            wfreeblock(b);
            b = nullptr;
        }
}

bool zt_is_sprite_file(const std::vector<uint8_t>& data) {
    static const char sig[] = " sprite file ";
    if (data.size() < SPRITE_FILE_HEADER) return false;
    for (int i = 0; i < 13; i++)
        if (tolower(data[2 + i]) != sig[i]) return false;
    return true;
}

int zt_load_set(const std::string& path, zt_set& set) {
    std::vector<uint8_t> data;
    std::string err;
    if (!zt_readfile(path, data, err)) return zt_fail("cannot read %s: %s", path.c_str(), err.c_str());
    if (!zt_is_sprite_file(data)) return zt_fail("%s: not a sprite file", path.c_str());
    set.version = uint16_t(data[0] | (data[1] << 8));
    sprites_decode(data.data(), data.size(), set.pal, set.slots, 0, SPRITE_LAST_SLOT);
    return 0;
}

int zt_save_set(const std::string& path, zt_set& set) {
    if (savesprites(set.pal, path.c_str(), set.slots, 0) == 0) return 0;
    return zt_fail("cannot write %s: %s", path.c_str(), save_failure());
}

zt_picture::~zt_picture() {
    if (b) wfreeblock(b);
}

bool zt_picture_known(const std::string& path) {
    return zt_extension(path) == "png" || zep_picture_format_for(path.c_str()) != nullptr;
}

static int decode_png(const std::string& path, const uint8_t* data, size_t size, zt_picture& pic) {
    zt_png_image img;
    std::string err;
    if (!zt_png_decode(data, size, img, err)) return zt_fail("%s: %s", path.c_str(), err.c_str());
    pic.b = zt_newblock(img.width, img.height);
    if (!pic.b) return zt_fail("%s: out of memory", path.c_str());
    pic.format = "PNG";
    if (!img.indexed) {
        pic.truecolour = true;
        pic.rgba.swap(img.rgba);
        return 0;
    }
    memcpy(zt_pixels(pic.b), img.pixels.data(), img.pixels.size());
    memcpy(pic.pal, img.pal, sizeof pic.pal);
    pic.has_palette = true;
    pic.palette_entries = img.entries;
    pic.format = "PNG";
    return 0;
}

int zt_decode_picture(const std::string& path, const std::string& ext, const std::vector<uint8_t>& data,
                      zt_picture& pic) {
    return zt_decode_picture(path, ext, data.data(), data.size(), pic);
}

// A GIF's first frame as it shows, in the GIF's own indices and colour
// table; where nothing is drawn, the transparent index (or 0).
static int decode_gif(const std::string& path, const uint8_t* data, size_t size, zt_picture& pic) {
    zt_gif_movie m;
    std::string err;
    if (!zt_gif_decode(data, size, 1, m, err)) return zt_fail("%s: not a readable GIF: %s", path.c_str(), err.c_str());
    pic.b = zt_newblock(m.width, m.height);
    if (!pic.b) return zt_fail("%s: out of memory", path.c_str());
    const zt_gif_movie::frame& f = m.frames[0];
    const uint8_t empty = uint8_t(m.transparent >= 0 ? m.transparent : 0);
    for (size_t i = 0; i < f.index.size(); i++) zt_pixels(pic.b)[i] = f.rgba[i * 4 + 3] ? f.index[i] : empty;
    for (int i = 0; i < WPAL_BYTES; i++) pic.pal[i] = zt_to6(m.table[i]);
    pic.has_palette = true;
    pic.palette_entries = std::max(1, std::min(m.table_entries, 256));
    pic.format = "GIF";
    return 0;
}

std::string zt_picture_sniff(const uint8_t* d, size_t n) {
    if (zt_png_signature(d, n)) return "png";
    if (zt_gif_signature(d, n)) return "gif";
    if (zt_ase_signature(d, n)) return "aseprite";
    if (n >= 2 && d[0] == 'B' && d[1] == 'M') return "bmp";
    if (n >= 12 && !memcmp(d, "FORM", 4) && (!memcmp(d + 8, "PBM ", 4) || !memcmp(d + 8, "ILBM", 4))) return "lbm";
    if (n >= 2 && uint16_t(d[0] | d[1] << 8) == CEL_SIGNATURE) return "cel";
    if (n >= 128 && d[0] == 10 && d[1] <= 5 && d[2] <= 1 && (d[3] == 1 || d[3] == 2 || d[3] == 4 || d[3] == 8))
        return "pcx";
    return "";
}

// One name for the extensions of one format.
static std::string family(const std::string& ext) { return ext == "iff" || ext == "bbm" ? "lbm" : ext; }

std::string zt_picture_format_of(const std::string& path, const uint8_t* data, size_t size) {
    const std::string ext = family(zt_extension(path));
    std::string sniff = zt_picture_sniff(data, size);
    // BLK and PAK carry no signature, so a weak sign alone does not overrule them.
    if (sniff == "pcx" && (ext == "blk" || ext == "pak")) sniff.clear();
    if (sniff.empty()) return zt_picture_known("x." + ext) ? ext : "";
    if (sniff != ext && (zt_picture_known("x." + ext) || ext == "gif" || ext == "aseprite" || ext == "ase")) {
        std::string said = ext, is = sniff;
        for (char& c : said) c = char(toupper(static_cast<unsigned char>(c)));
        for (char& c : is) c = char(toupper(static_cast<unsigned char>(c)));
        zt_warn("%s: its content is %s, not %s as its name says; read as %s", path.c_str(), is.c_str(), said.c_str(),
                is.c_str());
    }
    return sniff;
}

int zt_decode_picture(const std::string& path, const std::string& ext, const uint8_t* data, size_t size,
                      zt_picture& pic) {
    if (ext == "png") return decode_png(path, data, size, pic);
    if (ext == "gif") return decode_gif(path, data, size, pic);
    if (ext == "aseprite")
        return zt_fail("%s: an .aseprite file holds frames, not one picture; use zeptool import", path.c_str());
    const zep_picture_format* f = zep_picture_format_ext(ext.c_str());
    if (!f) return zt_fail("%s: unknown picture format (extension .%s)", path.c_str(), ext.c_str());
    const char* why = "unreadable";
    pic.b = f->decode(data, size, pic.pal, &why);
    if (!pic.b) return zt_fail("%s: not a readable %s picture: %s", path.c_str(), f->title, why);
    pic.has_palette = f->palette;
    pic.palette_entries = f->palette ? 256 : 0;
    pic.format = f->title;
    return 0;
}

int zt_load_picture(const std::string& path, zt_picture& pic) {
    // One read into an allocation of the file's size; a BLK file that is
    // exactly a picture becomes the block itself, with no second copy.
    zep_file_bytes data;
    const char* why = "";
    if (!zep_readfile_bytes(path.c_str(), data, ZEP_MAX_FILE_BYTES, 1, &why))
        return zt_fail("cannot read %s: %s", path.c_str(), why);
    const std::string ext = zt_picture_format_of(path, data.data, data.size);
    if (ext.empty())
        return zt_fail("%s: unknown picture format (neither its content nor its extension tells)", path.c_str());
    if (ext == "blk") {
        if (block b = blk_adopt(data.data, data.size)) {
            data.release();
            pic.b = b;
            pic.format = zep_picture_format_ext("blk")->title;
            return 0;
        }
    }
    return zt_decode_picture(path, ext, data.data, data.size, pic);
}

int zt_save_picture(const std::string& path, block b, const uint8_t* pal) {
    if (zt_extension(path) == "png") {
        std::vector<uint8_t> out;
        std::string err;
        if (!zt_png_encode(zt_pixels(b), zt_width(b), zt_height(b), pal, 256, false, out, err))
            return zt_fail("%s: %s", path.c_str(), err.c_str());
        return zt_writefile(path, out) ? 0 : 1;
    }
    const zep_picture_format* f = zep_picture_format_for(path.c_str());
    if (!f) return zt_fail("%s: unknown picture format (extension .%s)", path.c_str(), zt_extension(path).c_str());
    if (f->save(path.c_str(), b, pal) != 0) return zt_fail("cannot write %s: %s", path.c_str(), save_failure());
    return 0;
}

int zt_encode_picture(const std::string& path, block b, const uint8_t* pal, std::vector<uint8_t>& out) {
    if (zt_extension(path) == "png") {
        std::string err;
        if (!zt_png_encode(zt_pixels(b), zt_width(b), zt_height(b), pal, 256, false, out, err))
            return zt_fail("%s: %s", path.c_str(), err.c_str());
        return 0;
    }
    const zep_picture_format* f = zep_picture_format_for(path.c_str());
    if (!f) return zt_fail("%s: unknown picture format (extension .%s)", path.c_str(), zt_extension(path).c_str());
    byte_writer w;
    f->encode(w, b, pal);
    out = std::move(w.out);
    return 0;
}

static uint32_t le32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }

bool zt_library_members(const std::vector<uint8_t>& data, std::vector<std::pair<std::string, uint32_t>>& members,
                        bool& locked) {
    members.clear();
    if (data.size() < size_t(LIB_HEADER_SIZE)) return false;
    const int32_t seed = int32_t(le32(data.data() + 2));
    uint8_t pw[15];
    memcpy(pw, data.data() + 6, 15);
    lib_descramble(pw, 15, seed);
    locked = pw[0] != ' ';
    size_t pos = LIB_HEADER_SIZE;
    while (data.size() - pos >= size_t(LIB_ENTRY_HEAD)) {
        const uint8_t* e = data.data() + pos;
        const int len = e[0];
        const uint32_t size = le32(e + 15);
        if (len < 1 || len > 12 || size > data.size() - pos - LIB_ENTRY_HEAD) return false;
        uint8_t name[14];
        memcpy(name, e + 1, 14);
        lib_descramble(name, len, seed);
        std::string n;
        for (int i = 0; i < len; i++) {
            if (name[i] < 32 || name[i] > 126) return false;
            n += char(toupper(name[i]));
        }
        members.push_back({n, size});
        pos += LIB_ENTRY_HEAD + size;
    }
    return true;
}
