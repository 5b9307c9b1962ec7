// Writes a small seed corpus for every fuzz target with the system's own
// writers: makeseeds DIR makes DIR/<target>/ with a few files each.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "toolkit/formats/bytes.h"
#include "toolkit/formats/libr.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/formats/wblock.h"
#include "toolkit/formats/wbmp.h"
#include "toolkit/formats/wcel.h"
#include "toolkit/formats/wiff.h"
#include "toolkit/formats/wpak.h"
#include "toolkit/formats/wpcx.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

static std::string root;

static void put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string dir = root + "/" + target;
    mkdir(dir.c_str(), 0755);
    FILE* f = fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

static block picture(int w, int h, int kind) {
    block b = wallocblock(int16_t(w), int16_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t v = kind == 0 ? uint8_t(x / 4 + y) : kind == 1 ? uint8_t(x * 37 + y * 11) : uint8_t(200 + (x & 3));
            wblockpixels(b)[y * w + x] = v;
        }
    return b;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: makeseeds DIR\n");
        return 2;
    }
    root = argv[1];
    mkdir(root.c_str(), 0755);
    uint8_t pal[768];
    for (int i = 0; i < 768; i++) pal[i] = uint8_t((i * 5) % 64);
    struct { int w, h, kind; } sizes[] = {{1, 1, 0}, {5, 3, 1}, {17, 4, 2}, {33, 9, 0}};
    int k = 0;
    for (auto& s : sizes) {
        block b = picture(s.w, s.h, s.kind);
        std::string n = std::to_string(k++);
        byte_writer w1, w2, w3, w4, w5, w6;
        blk_encode(w1, b);
        put("blk", n, w1.out);
        pak_encode(w2, b);
        put("pak", n, w2.out);
        pcx_encode(w3, b, pal);
        put("pcx", n, w3.out);
        cel_encode(w4, b, pal);
        put("cel", n, w4.out);
        bmp_encode(w5, b, pal);
        put("bmp", n, w5.out);
        writeiff(w6, int16_t(s.w), int16_t(s.h), b, pal);
        put("iff", n, w6.out);
        wfreeblock(b);
    }

    // A few-planes ILBM, uncompressed, so the plane path has a seed too.
    {
        byte_writer w;
        w.bytes("FORM", 4); w.u32be(0); w.bytes("ILBM", 4);
        w.bytes("BMHD", 4); w.u32be(20);
        w.u16be(16); w.u16be(2); w.u16be(0); w.u16be(0);
        w.u8(4); w.u8(0); w.u8(0); w.u8(0); w.u16be(0); w.u8(1); w.u8(1); w.u16be(16); w.u16be(2);
        w.bytes("CMAP", 4); w.u32be(48); w.fill(0x80, 48);
        w.bytes("BODY", 4); w.u32be(16);
        for (int i = 0; i < 16; i++) w.u8(uint8_t(i * 17));
        put("iff", "ilbm4", w.out);
    }

    // Sprite files: a small set and an old-version one.
    {
        static block set[SPRITE_LAST_SLOT + 1];
        set[0] = picture(4, 3, 1);
        set[3] = picture(8, 8, 0);
        byte_writer w;
        sprites_encode(w, pal, set, 0, 3);
        put("sprite", "set", w.out);
        w.out[0] = 2;
        put("sprite", "v2", w.out);
        wfreesprites(set, 0, SPRITE_LAST_SLOT);
    }

    // Fonts: glyphs of a few sizes.
    {
        block glyphs[WFONT_CHARS] = {};
        for (int c = 32; c < 48; c++) glyphs[c] = picture(c % 9 + 1, c % 5 + 3, 1);
        std::vector<uint8_t> font;
        wfontencode(glyphs, font);
        put("font", "small", font);
        for (block& g : glyphs)
            if (g) wfreeblock(g);
    }

    // A data library with two members and no password.
    {
        const int32_t seed = 4711;
        byte_writer w;
        w.u16le(0);
        w.u32le(uint32_t(seed));
        uint8_t pw[15];
        memset(pw, ' ', sizeof pw);
        lib_scramble(pw, 15, seed);
        w.bytes(pw, 15);
        const char* names[] = {"SPRITE2.BIN", "A.PAL"};
        for (const char* nm : names) {
            uint8_t name[14] = {0};
            size_t len = strlen(nm);
            memcpy(name, nm, len);
            lib_scramble(name, int(len), seed);
            w.u8(uint8_t(len));
            w.bytes(name, 14);
            w.u32le(8);
            w.bytes("contents", 8);
        }
        put("library", "two", w.out);
    }
    return 0;
}
