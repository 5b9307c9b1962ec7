// Sprite-to-font conversion driven through the editor's screen; the font
// file is read back by the toolkit and drawn with.
#include <gtest/gtest.h>

#include "tests/e2e/test_pics_support.h"
#include "toolkit/device/video.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

namespace {

using namespace pics;

const std::string tofont = bankswitch + tool(TOOL_FONT) + ok + choose("out.wfn") + bankswitch;

class FontRun : public editor_dir_test {
protected:
    bytes convert(const set& sprites) {
        zep_test_write(dir.file("in.spr"), spritefile(pal, sprites));
        auto r = zep_test_run_editor(dir.path, load("in.spr") + tofont + quit, false);
        EXPECT_EQ(r.status, 0) << r.errors;
        return zep_test_read(dir.file("out.wfn"));
    }
};

TEST_F(FontRun, AnEmptySetGivesA785ByteFont) {
    bytes f = convert({});
    ASSERT_EQ(f.size(), 785u);
    EXPECT_EQ(f[15] | f[16] << 8, 529);
    wfont font = wloadfont(dir.file("out.wfn").c_str());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(wgettextwidth("ABC", font), 0);
    EXPECT_EQ(wgettextheight("ABC", font), 0);
    wfreefont(font);
}

TEST_F(FontRun, SpritesBecomeGlyphsTheToolkitDraws) {
    // A: an 8x8 cross of colours 1-9; slot 1: 10x3; slot 128 is not used.
    sprite a{8, 8, bytes(64, 0)};
    for (int i = 0; i < 8; i++) a.pixels[size_t(i * 8 + i)] = a.pixels[size_t(i * 8 + 7 - i)] = uint8_t(i + 1);
    sprite wide{10, 3, bytes(30, 200)};
    bytes f = convert({{1, wide}, {65, a}, {66, sprite{3, 5, bytes(15, 0)}}, {128, sprite{2, 2, bytes(4, 9)}}});
    ASSERT_EQ(f.size(), 785u + 8 + 6 + 5);
    wfont font = wloadfont(dir.file("out.wfn").c_str());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(wgettextwidth("A\x01" "B", font), 8 + 10 + 3);
    EXPECT_EQ(wgettextheight("\x01", font), 3);
    EXPECT_EQ(wgettextheight("B", font), 5);
    // Drawn with the font, A is the sprite's non-zero pixels.
    block surface = wallocblock(20, 20);
    wsetscreen(surface);
    wtextcolor(50);
    wtexttransparent(0);
    woutchar('A', 2, 3, font);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(wblockpixels(surface)[(y + 3) * 20 + x + 2], a.pixels[size_t(y * 8 + x)] ? 50 : 0) << x << "," << y;
    wnormscreen();
    wfreeblock(surface);
    wfreefont(font);
}

}  // namespace
