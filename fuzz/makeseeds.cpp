// Writes a small seed corpus for every fuzz target with the system's own
// writers: makeseeds DIR makes DIR/<target>/ with a few files each.
#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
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
#include "tools/zeptool/ztase.h"
#include "tools/zeptool/ztatlas.h"
#include "tools/zeptool/ztgif.h"
#include "tools/zeptool/ztpalette.h"
#include "tools/zeptool/ztpng.h"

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

    // BMPs of the kinds the writer never makes: run-length of 8 and 4 bits,
    // the 12-byte header, 16 and 32 bits with bit-field masks.
    {
        auto head = [](byte_writer& w, uint32_t info, int32_t width, int32_t height, uint16_t bits, uint32_t comp,
                       uint32_t offset) {
            w.bytes("BM", 2); w.u32le(0); w.u32le(0); w.u32le(offset); w.u32le(info);
            if (info == 12) {
                w.u16le(uint16_t(width)); w.u16le(uint16_t(height)); w.u16le(1); w.u16le(bits);
                return;
            }
            w.u32le(uint32_t(width)); w.u32le(uint32_t(height)); w.u16le(1); w.u16le(bits); w.u32le(comp);
            w.fill(0, 20);
        };
        byte_writer r8, r4, core, b16, b32;
        head(r8, 40, 6, 3, 8, 1, 54 + 1024);
        r8.fill(7, 1024);
        for (uint8_t v : {3, 1, 0, 4, 1, 2, 3, 4, 0, 0, 0, 2, 1, 1, 2, 9, 0, 1}) r8.u8(v);
        put("bmp", "rle8", r8.out);
        head(r4, 40, 7, 2, 4, 2, 54 + 64);
        r4.fill(9, 64);
        for (uint8_t v : {5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 0, 2, 0xAB, 0, 1}) r4.u8(v);
        put("bmp", "rle4", r4.out);
        head(core, 12, 3, 2, 8, 0, 26 + 768);
        core.fill(5, 768);
        core.fill(1, 8);
        put("bmp", "core", core.out);
        head(b16, 40, 3, 1, 16, 3, 66);
        b16.u32le(0xF800); b16.u32le(0x07E0); b16.u32le(0x1F);
        b16.u16le(0xF800); b16.u16le(0x07E0); b16.u16le(0xFFFF); b16.u16le(0);
        put("bmp", "bits16", b16.out);
        head(b32, 40, 2, 1, 32, 0, 54);
        b32.u32le(0xFF0000); b32.u32le(0x80FFFFFF);
        put("bmp", "bits32", b32.out);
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

    // zeptool's readers: PNGs palettised and truecolour, sheet descriptions
    // of each form, palettes of each form (first byte: the extension), lists.
    {
        block b = picture(9, 5, 1);
        std::vector<uint8_t> png;
        std::string err;
        zt_png_encode(wblockpixels(b), 9, 5, pal, 256, true, png, err);
        put("png", "indexed", png);
        wfreeblock(b);
        // A small RGBA picture.
        {
            const uint8_t rgba[] = {0, 1, 2, 3, 255, 4, 5, 6, 0, 0, 7, 8, 9, 128, 10, 11, 12, 200, 13, 14, 15, 16, 17, 255};
            png_image img;
            memset(&img, 0, sizeof img);
            img.version = PNG_IMAGE_VERSION;
            img.width = 3;
            img.height = 2;
            img.format = PNG_FORMAT_RGBA;
            std::vector<uint8_t> out(4096);
            png_alloc_size_t n = out.size();
            if (png_image_write_to_memory(&img, out.data(), &n, 0, rgba, 0, nullptr)) {
                out.resize(n);
                put("png", "rgba", out);
            }
        }
        zt_atlas a;
        a.image = "s.png";
        a.width = 40;
        a.height = 20;
        for (int i = 0; i < 3; i++) {
            zt_atlas_frame f;
            f.name = std::to_string(i);
            f.slot = 10 + i;
            f.x = i * 10;
            f.w = 8;
            f.h = 9;
            f.duration = 50 * i;
            a.frames.push_back(f);
        }
        a.frames[1].trimmed = true;
        a.frames[1].trim_x = 1;
        a.frames[1].source_w = 10;
        a.frames[1].source_h = 12;
        a.tags.push_back({"walk", 0, 2});
        const char* forms[] = {"hash", "array", "zep"};
        const zt_atlas_form fs[] = {zt_atlas_form::hash, zt_atlas_form::array, zt_atlas_form::zep};
        for (int i = 0; i < 3; i++) {
            std::string t = zt_atlas_write(a, fs[i]);
            put("json", forms[i], std::vector<uint8_t>(t.begin(), t.end()));
        }

        zt_palette p;
        for (int i = 0; i < 768; i++) p.rgb[i] = uint8_t(i * 11);
        p.entries = 20;
        const struct { zt_pal_form form; uint8_t ext; const char* name; } ps[] = {
            {zt_pal_form::raw, 0, "raw"}, {zt_pal_form::jasc, 0, "jasc"}, {zt_pal_form::gpl, 1, "gpl"},
            {zt_pal_form::act, 2, "act"}, {zt_pal_form::hex, 3, "hex"}, {zt_pal_form::txt, 4, "txt"}};
        for (auto& f : ps) {
            std::vector<uint8_t> bytes = zt_palette_encode(p, f.form, "seed");
            bytes.insert(bytes.begin(), f.ext);
            put("palette", f.name, bytes);
        }
        const std::string rgba_gpl = "GIMP Palette\nName: a\nChannels: RGBA\n# c\n1 2 3 4 one\n";
        std::vector<uint8_t> g(rgba_gpl.begin(), rgba_gpl.end());
        g.insert(g.begin(), 1);
        put("palette", "gpl-rgba", g);

        const std::string ani = "-1 0\n3 5\n0x10 010\n4 1\n-1 0\n";
        put("ani", "walk", std::vector<uint8_t>(ani.begin(), ani.end()));

        // .aseprite files: one indexed frame, and two layers with a linked
        // cel and two tags, the second with user data; GIFs of two frames.
        zt_ase_file af;
        af.width = 6;
        af.height = 4;
        af.palette_entries = 256;
        for (int i = 0; i < 256; i++) {
            af.palette[i * 4] = uint8_t(i);
            af.palette[i * 4 + 3] = 255;
        }
        af.layers.resize(1);
        af.frames.resize(1);
        zt_ase_cel cel;
        cel.w = 5;
        cel.h = 3;
        cel.pixels.assign(15, 7);
        cel.text = "zeptool slot 12";
        af.frames[0].cels.push_back(cel);
        std::vector<uint8_t> ase;
        if (zt_ase_encode(af, ase, err)) put("ase", "one", ase);
        af.layers.resize(2);
        af.layers[1].opacity = 100;
        cel.layer = 1;
        cel.x = -2;
        af.frames[0].cels.push_back(cel);
        af.frames.resize(2);
        zt_ase_cel link;
        link.linked_frame = 0;
        af.frames[1].cels.push_back(link);
        af.tags.push_back({0, 1, 2, "walk", ""});
        af.tags.push_back({1, 1, 0, "rest", "zeptool list\n-1 0\n3 5\n"});
        if (zt_ase_encode(af, ase, err)) put("ase", "layers", ase);
        std::vector<uint8_t> px(size_t(9) * 5 * 2, 0);
        for (size_t i = 0; i < px.size(); i++) px[i] = uint8_t(i % 3 ? i : 0);
        std::vector<zt_gif_frame> gf = {{px.data(), 10}, {px.data() + 45, 20}};
        std::vector<uint8_t> gif;
        if (zt_gif_encode(9, 5, pal, gf, 0, gif, err)) put("gifin", "two", gif);
    }
    return 0;
}
