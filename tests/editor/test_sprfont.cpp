// Sprite-to-font conversion: the file's layout, glyph bits read back from
// the screen, the size limit and an unwritable file.
#include <filesystem>
#include <vector>

#include "editor/sprfont.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/readonly_dir.h"
#include "toolkit/wpal.h"
#include "toolkit/wtext.h"

namespace {

using bytes = std::vector<uint8_t>;

class Font : public EditorTest {
protected:
    zep_temp_dir dir;
    static int u16(const bytes& f, size_t at) { return f[at] | f[at + 1] << 8; }
    static block sprite(int w, int h, uint8_t (*f)(int x, int y)) {
        block b = wallocblock(int16_t(w), int16_t(h));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) wblockpixels(b)[y * w + x] = f(x, y);
        return b;
    }
    bytes convert() {
        const std::string name = dir.file("out.wfn");
        EXPECT_EQ(create_font(name.c_str()), 1);
        return zep_test_read(name);
    }
    // The glyph record the file holds for a code, independently decoded.
    static bytes record(const bytes& f, int code) {
        const int at = u16(f, size_t(u16(f, 15) + 2 * code));
        const int w = u16(f, size_t(at)), h = u16(f, size_t(at + 2));
        return bytes(f.begin() + at, f.begin() + at + 4 + h * ((w + 7) / 8));
    }
    // The record the conversion should make of a sprite: its top-left
    // 64x64 pixels, non-zero pixels as 1 bits, rows padded with 0 bits.
    static bytes expected(block b) {
        const int bw = wgetblockwidth(b), w = std::min(bw, 64), h = std::min<int>(wgetblockheight(b), 64);
        bytes r = {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)};
        for (int y = 0; y < h; y++)
            for (int x0 = 0; x0 < w; x0 += 8) {
                uint8_t v = 0;
                for (int i = 0; i < 8 && x0 + i < w; i++)
                    if (wblockpixels(b)[y * bw + x0 + i]) v = uint8_t(v | 0x80 >> i);
                r.push_back(v);
            }
        return r;
    }
};

TEST_F(Font, AnEmptySetGivesTheBareLayout) {
    bytes f = convert();
    ASSERT_EQ(f.size(), 785u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 15), "ZEP Font File  ");
    EXPECT_EQ(u16(f, 15), 529);
    for (int code = 0; code < 128; code++) {
        EXPECT_EQ(u16(f, size_t(529 + 2 * code)), 17 + 4 * code);
        EXPECT_EQ(record(f, code), (bytes{0, 0, 0, 0}));
    }
    // The conversion leaves a cleared screen behind.
    for (int i = 0; i < 64000; i += 997) EXPECT_EQ(zep_screen[i], 0);
}

TEST_F(Font, GlyphsAreTheSpritesNonZeroPixels) {
    sprites[0] = sprite(10, 3, [](int x, int y) { return uint8_t((x + y) % 3 ? 0 : 200); });
    sprites[1] = sprite(100, 80, [](int x, int y) { return uint8_t((x * y) % 5 == 1 ? 7 : 0); });
    sprites[2] = sprite(5, 4, [](int, int) { return uint8_t(0); });
    sprites[65] = sprite(8, 8, [](int x, int y) { return uint8_t(x == y || x == 7 - y); });
    sprites[127] = sprite(64, 64, [](int x, int y) { return uint8_t(x < 1 || y > 62 ? 255 : 0); });
    sprites[128] = sprite(3, 3, [](int, int) { return uint8_t(1); });
    bytes f = convert();
    for (int code : {0, 1, 2, 65, 127}) EXPECT_EQ(record(f, code), expected(sprites[code])) << "code " << code;
    EXPECT_EQ(record(f, 0).size(), 4u + 3 * 2);
    EXPECT_EQ(record(f, 0)[5] & 0x3F, 0) << "bits past the width are 0";
    EXPECT_EQ(record(f, 1).size(), 4u + 64 * 8) << "clipped to 64x64";
    EXPECT_EQ(record(f, 3), (bytes{0, 0, 0, 0}));
    // Records follow one another in code order, the table at the end.
    size_t at = 17;
    for (int code = 0; code < 128; code++) {
        EXPECT_EQ(size_t(u16(f, size_t(u16(f, 15) + 2 * code))), at);
        at += record(f, code).size();
    }
    EXPECT_EQ(size_t(u16(f, 15)), at);
    EXPECT_EQ(f.size(), at + 256);
    EXPECT_EQ(wfontvalid(f.data(), f.size()), 1);
}

TEST_F(Font, AFontPastTheSixteenBitLimitIsRefusedUnwritten) {
    // 128 glyphs of 64x64 need 66,321 bytes; 126 of them and two empty ones fit.
    for (int code = 0; code < 128; code++) sprites[code] = sprite(64, 64, [](int x, int) { return uint8_t(x & 1); });
    EXPECT_EQ(font_file_size(), 66321u);
    const std::string name = dir.file("big.wfn");
    const std::string pal = std::string(ZEP_BUILD_DIR) + "/editor/default.pal";
    if (std::filesystem::exists(pal)) {
        wloadpalette(pal.c_str(), palette);
        wsetpalette(0, 255, palette);
    }
    EXPECT_EQ(create_font(name.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(name));
    // The refusal stays on the conversion screen until the caller restores it.
    std::filesystem::create_directories(std::string(ZEP_BUILD_DIR) + "/shots");
    zep_test_save_png(std::string(ZEP_BUILD_DIR) + "/shots/font_refused.png");
    EXPECT_EQ(pixel(22, 106), 254) << "the message box";

    for (int code : {0, 1}) {
        wfreeblock(sprites[code]);
        sprites[code] = nullptr;
    }
    EXPECT_EQ(font_file_size(), 65297u);
    bytes f = convert();
    ASSERT_EQ(f.size(), 65297u);
    EXPECT_EQ(record(f, 127), expected(sprites[127])) << "offsets past 32767 are read as unsigned";
    wfont font = wfontfrommemory(f.data(), f.size());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(wgettextwidth("\x7f\x01", font), 64);
    wfreefont(font);
}

TEST_F(Font, AFileThatCannotBeWrittenGives0) {
    std::filesystem::create_directory(dir.file("ro"));
    readonly_dir ro(dir.file("ro"));
    if (!ro.works()) GTEST_SKIP() << "cannot make a read-only directory here";
    EXPECT_EQ(create_font(dir.file("ro/out.wfn").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("ro/out.wfn")));
}

}  // namespace
