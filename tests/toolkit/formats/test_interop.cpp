// Our readers against pictures written by other people's tools, and our
// writers read back by them: Pillow, netpbm and ImageMagick from Debian,
// called by absolute path.  A missing tool skips the test, or fails it when
// ZEP_REQUIRE_INTEROP=1.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/interop.h"
#include "tests/toolkit/formats/fmt_helpers.h"
#include "toolkit/formats/wbmp.h"
#include "toolkit/formats/wiff.h"
#include "toolkit/formats/wpcx.h"

namespace {

const char* const PYTHON = "/usr/bin/python3";
const char* const CONVERT = "/usr/bin/convert";

// Pillow is wanted where PYTHON is; every other tool is one program.
#define NEED_TOOL(path) \
    ZEP_NEED(std::string(path) == PYTHON ? zep_have_python_module("PIL.Image") : zep_have_program(path), path)

// Runs a shell command line in dir; true when it exits 0.
bool sh(const std::string& dir, const std::string& line) {
    zep_run_result r = zep_test_run(dir, {"/bin/sh", "-c", line});
    if (r.status != 0) ADD_FAILURE() << line << "\n" << r.errors;
    return r.status == 0;
}

struct rgb_image {
    int w = 0, h = 0;
    bytes_t rgb;  // 3 bytes a pixel
};

// Reads a binary PPM (P6, maximum 255).
rgb_image read_ppm(const std::string& path) {
    rgb_image im;
    bytes_t f = zep_test_read(path);
    size_t p = 0;
    auto token = [&]() {
        while (p < f.size() && (isspace(f[p]) || f[p] == '#')) {
            if (f[p] == '#')
                while (p < f.size() && f[p] != '\n') p++;
            else
                p++;
        }
        std::string t;
        while (p < f.size() && !isspace(f[p])) t += char(f[p++]);
        return t;
    };
    if (token() != "P6") return im;
    im.w = atoi(token().c_str());
    im.h = atoi(token().c_str());
    if (token() != "255") return rgb_image();
    p++;
    im.rgb.assign(f.begin() + long(p), f.end());
    if (im.rgb.size() != size_t(im.w * im.h * 3)) return rgb_image();
    return im;
}

void write_ppm(const std::string& path, int w, int h, const bytes_t& rgb) {
    std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    bytes_t f(head.begin(), head.end());
    f.insert(f.end(), rgb.begin(), rgb.end());
    zep_test_write(path, f);
}

// Colour of index i in the source pictures: distinct for every index.
void source_colour(int i, uint8_t* c) {
    c[0] = uint8_t(i * 37 + 11);
    c[1] = uint8_t(i * 91 + 3);
    c[2] = uint8_t(i * 53 + 200);
}

// A picture of the given size using colours 0..ncolours-1, with runs and
// changes so that run-length coders have both to do.
bytes_t source_indices(int w, int h, int ncolours) {
    bytes_t px(size_t(w * h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) px[size_t(y * w + x)] = uint8_t(((x < w / 3 ? 0 : x) + y * 7) % ncolours);
    return px;
}

bytes_t source_rgb(const bytes_t& idx) {
    bytes_t rgb(idx.size() * 3);
    for (size_t i = 0; i < idx.size(); i++) source_colour(idx[i], &rgb[3 * i]);
    return rgb;
}

// Our picture shown through our palette must equal the tool's colours,
// component by component divided by 4.
void expect_colours(block b, const uint8_t* pal, const bytes_t& rgb, const char* what) {
    ASSERT_NE(b, nullptr) << what;
    bytes_t px = fmt_pixels(b);
    ASSERT_EQ(px.size() * 3, rgb.size()) << what;
    int wrong = 0;
    for (size_t i = 0; i < px.size(); i++)
        for (int c = 0; c < 3; c++) wrong += pal[3 * px[i] + size_t(c)] != rgb[3 * i + size_t(c)] / 4;
    EXPECT_EQ(wrong, 0) << what;
}

// Pillow: writes a palettised picture from raw indices and palette, or reads
// one back into raw indices and palette.
const char* const PIL_WRITE =
    "import sys\n"
    "from PIL import Image\n"
    "w, h, mode, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]\n"
    "im = Image.frombytes('P', (w, h), open('idx.raw', 'rb').read())\n"
    "im.putpalette(list(open('pal.raw', 'rb').read()))\n"
    "if mode != 'P': im = im.convert(mode)\n"
    "im.save(out)\n";
const char* const PIL_READ =
    "import sys\n"
    "from PIL import Image\n"
    "im = Image.open(sys.argv[1])\n"
    "im.load()\n"
    "if im.mode == '1': im = im.convert('L')\n"
    "open('size.txt', 'w').write('%s %d %d' % (im.mode, im.size[0], im.size[1]))\n"
    "open('idx.raw', 'wb').write(im.tobytes())\n"
    "pal = im.getpalette() or []\n"
    "open('pal.raw', 'wb').write(bytes(pal))\n";

struct interop : testing::Test {
    zep_temp_dir dir;
    std::string at(const char* name) { return dir.file(name); }
};

}  // namespace

TEST_F(interop, PillowPicturesReadByUs) {
    NEED_TOOL(PYTHON);
    zep_test_write(at("write.py"), bytes_t(PIL_WRITE, PIL_WRITE + strlen(PIL_WRITE)));
    const int w = 37, h = 5;  // an odd width: Pillow pads PCX lines to an even length
    bytes_t idx = source_indices(w, h, 256), pal8(768);
    for (int i = 0; i < 256; i++) source_colour(i, &pal8[size_t(3 * i)]);
    zep_test_write(at("idx.raw"), idx);
    zep_test_write(at("pal.raw"), pal8);
    auto pillow = [&](const char* mode, const char* out) {
        return sh(dir.path, std::string(PYTHON) + " write.py " + std::to_string(w) + " " + std::to_string(h) + " " +
                                mode + " " + out);
    };
    bytes_t pal6(768);
    for (int i = 0; i < 768; i++) pal6[size_t(i)] = pal8[size_t(i)] / 4;

    // 8-bit PCX and BMP: the same indices and palette.
    for (const char* name : {"p.pcx", "p.bmp"}) {
        ASSERT_TRUE(pillow("P", name));
        uint8_t pal[768];
        fmt_owned b(std::string(name) == "p.pcx" ? wloadpcx(at(name).c_str(), pal) : wloadbmp(at(name).c_str(), pal));
        ASSERT_NE(b.b, nullptr) << name;
        EXPECT_EQ(wgetblockwidth(b.b), w);
        EXPECT_EQ(fmt_pixels(b.b), idx) << name;
        EXPECT_EQ(bytes_t(pal, pal + 768), pal6) << name;
    }
    // 24-bit BMP: grey levels by the luminance weights.
    ASSERT_TRUE(pillow("RGB", "rgb.bmp"));
    uint8_t pal[768];
    fmt_owned g(wloadbmp(at("rgb.bmp").c_str(), pal));
    ASSERT_NE(g.b, nullptr);
    bytes_t grey = fmt_pixels(g.b);
    for (size_t i = 0; i < idx.size(); i++) {
        const uint8_t* c = &pal8[3 * idx[i]];
        ASSERT_EQ(grey[i], c[0] * 30 / 100 + c[1] * 59 / 100 + c[2] * 11 / 100) << i;
    }
    // 1-bit BMP: Pillow dithers to black and white; compare with its own reading.
    ASSERT_TRUE(pillow("1", "one.bmp"));
    fmt_owned one(wloadbmp(at("one.bmp").c_str(), pal));
    ASSERT_NE(one.b, nullptr);
    zep_test_write(at("read.py"), bytes_t(PIL_READ, PIL_READ + strlen(PIL_READ)));
    ASSERT_TRUE(sh(dir.path, std::string(PYTHON) + " read.py one.bmp"));
    bytes_t theirs = zep_test_read(at("idx.raw"));
    bytes_t ours = fmt_pixels(one.b);
    for (auto& v : theirs) v = v ? 1 : 0;  // Pillow gives 0 and 255
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(bytes_t(pal, pal + 6), (bytes_t{0, 0, 0, 63, 63, 63}));
}

TEST_F(interop, NetpbmPicturesReadByUs) {
    NEED_TOOL("/usr/bin/ppmtopcx");
    NEED_TOOL("/usr/bin/ppmtobmp");
    NEED_TOOL("/usr/bin/ppmtoilbm");
    const int w = 45, h = 7;
    struct { const char* what; int colours; std::string cmd; const char* out; } cases[] = {
        {"PCX 8-bit", 200, "/usr/bin/ppmtopcx -8bit src.ppm > o.pcx", "o.pcx"},
        {"BMP 8-bit", 200, "/usr/bin/ppmtobmp -bpp 8 src.ppm > o8.bmp", "o8.bmp"},
        {"BMP 4-bit", 16, "/usr/bin/ppmtobmp -bpp 4 src.ppm > o4.bmp", "o4.bmp"},
        {"BMP 1-bit", 2, "/usr/bin/ppmtobmp -bpp 1 src.ppm > o1.bmp", "o1.bmp"},
        {"ILBM 4 planes", 16, "/usr/bin/ppmtoilbm src.ppm > o4.lbm", "o4.lbm"},
        {"ILBM 8 planes", 200, "/usr/bin/ppmtoilbm -maxplanes 8 src.ppm > o8.lbm", "o8.lbm"},
        {"ILBM 8 planes uncompressed", 200, "/usr/bin/ppmtoilbm -maxplanes 8 -nocompress src.ppm > u8.lbm", "u8.lbm"},
    };
    for (auto& c : cases) {
        bytes_t rgb = source_rgb(source_indices(w, h, c.colours));
        write_ppm(at("src.ppm"), w, h, rgb);
        ASSERT_TRUE(sh(dir.path, c.cmd + " 2>/dev/null")) << c.what;
        std::string name = at(c.out);
        uint8_t pal[768];
        block b = nullptr;
        if (strstr(c.out, ".pcx")) b = wloadpcx(name.c_str(), pal);
        if (strstr(c.out, ".bmp")) b = wloadbmp(name.c_str(), pal);
        if (strstr(c.out, ".lbm")) b = wloadiff(name.c_str(), pal);
        fmt_owned own(b);
        expect_colours(b, pal, rgb, c.what);
    }
}

TEST_F(interop, ImageMagickPicturesReadByUs) {
    NEED_TOOL(CONVERT);
    const int w = 33, h = 6;
    struct { const char* what; int colours; const char* args; const char* out; } cases[] = {
        {"PCX from a palettised picture", 200, "-type Palette PCX:", "m.pcx"},
        {"BMP 124-byte header", 200, "-type Palette -compress none BMP:", "m.bmp"},
        {"BMP3 uncompressed", 200, "-type Palette -compress none BMP3:", "m3.bmp"},
        {"BMP3 16 colours", 16, "-type Palette -compress none BMP3:", "m16.bmp"},
    };
    for (auto& c : cases) {
        bytes_t rgb = source_rgb(source_indices(w, h, c.colours));
        write_ppm(at("src.ppm"), w, h, rgb);
        ASSERT_TRUE(sh(dir.path, std::string(CONVERT) + " src.ppm " + c.args + c.out)) << c.what;
        std::string name = at(c.out);
        uint8_t pal[768];
        fmt_owned b(strstr(c.out, ".pcx") ? wloadpcx(name.c_str(), pal) : wloadbmp(name.c_str(), pal));
        expect_colours(b.b, pal, rgb, c.what);
    }
}

namespace {

// Our picture for the other direction: odd width, all 256 indices, runs.
struct our_picture {
    int w = 41, h = 9;
    bytes_t idx, pal6;
    our_picture() {
        idx = source_indices(w, h, 256);
        pal6.resize(768);
        for (int i = 0; i < 768; i++) pal6[size_t(i)] = uint8_t((i * 29 + i / 3) % 64);
    }
    bytes_t rgb() const {
        bytes_t out(idx.size() * 3);
        for (size_t i = 0; i < idx.size(); i++)
            for (int c = 0; c < 3; c++) out[3 * i + size_t(c)] = uint8_t(pal6[3 * idx[i] + size_t(c)] * 4);
        return out;
    }
};

void expect_ppm(const std::string& path, const our_picture& p, const char* what) {
    rgb_image im = read_ppm(path);
    EXPECT_EQ(im.w, p.w) << what;
    EXPECT_EQ(im.h, p.h) << what;
    EXPECT_TRUE(im.rgb == p.rgb()) << what;
}

}  // namespace

TEST_F(interop, OurPicturesReadByPillow) {
    NEED_TOOL(PYTHON);
    zep_test_write(at("read.py"), bytes_t(PIL_READ, PIL_READ + strlen(PIL_READ)));
    our_picture p;
    fmt_owned b(fmt_block_from(p.w, p.h, p.idx));
    pccHeader = pcx_template;
    ASSERT_EQ(wsavepcx(at("ours.pcx").c_str(), b.b, p.pal6.data()), 0);
    ASSERT_EQ(wsavebmp(at("ours.bmp").c_str(), b.b, p.pal6.data()), 0);
    bytes_t pal8(768);
    for (int i = 0; i < 768; i++) pal8[size_t(i)] = uint8_t(p.pal6[size_t(i)] * 4);
    for (const char* name : {"ours.pcx", "ours.bmp"}) {
        ASSERT_TRUE(sh(dir.path, std::string(PYTHON) + " read.py " + name));
        bytes_t size = zep_test_read(at("size.txt"));
        EXPECT_EQ(std::string(size.begin(), size.end()), "P " + std::to_string(p.w) + " " + std::to_string(p.h))
            << name;
        EXPECT_EQ(zep_test_read(at("idx.raw")), p.idx) << name;
        bytes_t pal = zep_test_read(at("pal.raw"));
        pal.resize(768);
        EXPECT_EQ(pal, pal8) << name;
    }
}

TEST_F(interop, OurPicturesReadByNetpbmAndImageMagick) {
    NEED_TOOL("/usr/bin/pcxtoppm");
    NEED_TOOL("/usr/bin/bmptopnm");
    NEED_TOOL("/usr/bin/ilbmtoppm");
    NEED_TOOL("/usr/bin/ppmtoppm");
    NEED_TOOL(CONVERT);
    our_picture p;
    fmt_owned b(fmt_block_from(p.w, p.h, p.idx));
    pccHeader = pcx_template;
    ASSERT_EQ(wsavepcx(at("ours.pcx").c_str(), b.b, p.pal6.data()), 0);
    ASSERT_EQ(wsavebmp(at("ours.bmp").c_str(), b.b, p.pal6.data()), 0);
    ASSERT_EQ(wsaveiff(at("ours.lbm").c_str(), b.b, p.pal6.data()), 0);
    struct { const char* what; std::string cmd; } cases[] = {
        {"pcxtoppm", "/usr/bin/pcxtoppm ours.pcx > o.ppm"},
        {"bmptopnm", "/usr/bin/bmptopnm ours.bmp | /usr/bin/ppmtoppm > o.ppm"},
        {"ilbmtoppm", "/usr/bin/ilbmtoppm ours.lbm > o.ppm"},
        {"convert PCX", std::string(CONVERT) + " ours.pcx -depth 8 PPM:o.ppm"},
        {"convert BMP", std::string(CONVERT) + " ours.bmp -depth 8 PPM:o.ppm"},
    };
    for (auto& c : cases) {
        unlink(at("o.ppm").c_str());
        ASSERT_TRUE(sh(dir.path, c.cmd + " 2>/dev/null")) << c.what;
        expect_ppm(at("o.ppm"), p, c.what);
    }
}

// 16- and 32-bit BMPs with bit-field masks come in as grey levels by the
// rule 24-bit ones follow; colours of full and empty components only, so
// every depth holds them exactly.
TEST_F(interop, ImageMagickTrueColourBmpsReadAsGrey) {
    NEED_TOOL(CONVERT);
    const int w = 11, h = 5;
    bytes_t rgb(size_t(w * h * 3));
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = ((i / 3 + i % 3 * 3) % 5) < 2 ? 255 : 0;
    bytes_t grey(size_t(w * h));
    for (size_t i = 0; i < grey.size(); i++)
        grey[i] = uint8_t(rgb[3 * i] * 30 / 100 + rgb[3 * i + 1] * 59 / 100 + rgb[3 * i + 2] * 11 / 100);
    write_ppm(at("src.ppm"), w, h, rgb);
    struct { const char* what; const char* args; int bits; } cases[] = {
        {"32 bits with alpha, bit fields", "-type TrueColorAlpha BMP:t.bmp", 32},
        {"16 bits 5-6-5, bit fields", "-type TrueColor -define bmp:subtype=RGB565 BMP:t.bmp", 16},
        {"16 bits 5-5-5, BMP3", "-type TrueColor -define bmp:subtype=RGB555 BMP3:t.bmp", 16},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(sh(dir.path, std::string(CONVERT) + " src.ppm " + c.args)) << c.what;
        bytes_t f = zep_test_read(at("t.bmp"));
        ASSERT_GT(f.size(), 54u) << c.what;
        EXPECT_EQ(f[28], c.bits) << c.what;
        uint8_t pal[768];
        const char* why = "";
        fmt_owned b(bmp_decode(f.data(), f.size(), pal, &why));
        ASSERT_NE(b.b, nullptr) << c.what << ": " << why;
        EXPECT_EQ(fmt_pixels(b.b), grey) << c.what;
    }
}

namespace {

// Rows of every kind the packer meets: literals only, runs only, both in
// turn, pairs, pixels of value 128, noise.
bytes_t lbm_test_rows(int w, int h) {
    bytes_t px(size_t(w * h));
    uint32_t seed = uint32_t(w) * 2654435761u;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            seed = seed * 1103515245u + 12345u;
            uint8_t v = 0;
            switch (y % 8) {
                case 0: v = uint8_t(x * 37 + 1); break;
                case 1: v = uint8_t(x / 2); break;
                case 2: v = uint8_t(x % 5 < 2 ? 200 : x); break;
                case 3: v = uint8_t(seed >> 24); break;
                case 4: v = uint8_t(x < w / 2 ? 9 : x); break;
                case 5: v = uint8_t(x % 3 ? 128 : 127); break;
                case 6: v = 77; break;
                case 7: v = uint8_t(x % 7 < 3 ? 5 : x * 11); break;
            }
            px[size_t(y * w + x)] = v;
        }
    return px;
}

// The "BODY" data of an IFF file, or empty.
bytes_t lbm_body(const bytes_t& f) {
    size_t p = 12;
    while (p + 8 <= f.size()) {
        uint32_t len = uint32_t(f[p + 4] << 24 | f[p + 5] << 16 | f[p + 6] << 8 | f[p + 7]);
        if (!memcmp(&f[p], "BODY", 4)) return bytes_t(f.begin() + long(p + 8), f.begin() + long(p + 8 + len));
        p += 8 + len + (len & 1);
    }
    return {};
}

}  // namespace

// Every packed row of our LBM files has an even length and no control byte
// 128, at every width from 1 to 70; netpbm reads each file back.
TEST_F(interop, OurLbmRowsAreEvenWithoutTheNoOpByteAndNetpbmReadsThem) {
    NEED_TOOL("/usr/bin/ilbmtoppm");
    const int h = 8;
    our_picture colours;
    for (int w = 1; w <= 70; w++) {
        const std::string what = "width " + std::to_string(w);
        bytes_t idx = lbm_test_rows(w, h);
        fmt_owned b(fmt_block_from(w, h, idx));
        ASSERT_EQ(wsaveiff(at("w.lbm").c_str(), b.b, colours.pal6.data()), 0) << what;
        bytes_t body = lbm_body(zep_test_read(at("w.lbm")));
        ASSERT_FALSE(body.empty()) << what;
        size_t p = 0;
        for (int y = 0; y < h; y++) {
            const size_t start = p;
            int got = 0;
            while (got < w && p < body.size()) {
                const uint8_t k = body[p++];
                EXPECT_NE(k, 128) << what << ", row " << y;
                if (k < 128) {
                    got += k + 1;
                    p += k + 1u;
                } else if (k > 128) {
                    got += 257 - k;
                    p++;
                }
            }
            EXPECT_EQ(got, w) << what << ", row " << y;
            EXPECT_EQ((p - start) % 2, 0u) << what << ", row " << y << " packs to " << p - start << " bytes";
        }
        EXPECT_EQ(p, body.size()) << what;
        unlink(at("o.ppm").c_str());
        ASSERT_TRUE(sh(dir.path, "/usr/bin/ilbmtoppm w.lbm > o.ppm 2>/dev/null")) << what;
        rgb_image im = read_ppm(at("o.ppm"));
        bytes_t want(idx.size() * 3);
        for (size_t i = 0; i < idx.size(); i++)
            for (int c = 0; c < 3; c++) want[3 * i + size_t(c)] = uint8_t(colours.pal6[3 * idx[i] + size_t(c)] * 4);
        EXPECT_EQ(im.w, w) << what;
        EXPECT_TRUE(im.rgb == want) << what;
    }
}

// SDL2_image reads our LBM files at every width that is a multiple of 16 and
// at the usual picture sizes, with our indices and colours.  (It takes the
// rows of a "PBM " picture as rounded up to 16 pixels, so at other widths it
// misreads any file, ours or not.)
TEST_F(interop, SdlImageReadsOurLbmFiles) {
#ifndef ZEP_SDLIMAGE_READ
    ZEP_NEED(false, "SDL2_image (libsdl2-image-dev)");
#else
    our_picture colours;
    std::vector<std::pair<int, int>> sizes;
    for (int w = 16; w <= 640; w += 16) sizes.push_back({w, 8});
    for (auto s : {std::pair<int, int>{320, 200}, {640, 480}, {800, 600}, {1024, 768}, {64, 64}, {32, 32}, {16, 16}})
        sizes.push_back(s);
    for (auto [w, h] : sizes) {
        const std::string what = std::to_string(w) + "x" + std::to_string(h);
        bytes_t idx = lbm_test_rows(w, h);
        fmt_owned b(fmt_block_from(w, h, idx));
        ASSERT_EQ(wsaveiff(at("s.lbm").c_str(), b.b, colours.pal6.data()), 0) << what;
        zep_run_result r = zep_test_run(dir.path, {ZEP_SDLIMAGE_READ, "s.lbm", "s.out"});
        ASSERT_EQ(r.status, 0) << what << ": " << r.errors;
        bytes_t got = zep_test_read(at("s.out"));
        const std::string head = std::to_string(w) + " " + std::to_string(h) + " 8\n";
        ASSERT_GE(got.size(), head.size() + 768) << what;
        EXPECT_EQ(std::string(got.begin(), got.begin() + long(head.size())), head) << what;
        bytes_t pal8(768);
        for (int i = 0; i < 768; i++) pal8[size_t(i)] = uint8_t(colours.pal6[size_t(i)] * 4);
        EXPECT_TRUE(bytes_t(got.begin() + long(head.size()), got.begin() + long(head.size() + 768)) == pal8) << what;
        EXPECT_TRUE(bytes_t(got.begin() + long(head.size() + 768), got.end()) == idx) << what;
    }
#endif
}
