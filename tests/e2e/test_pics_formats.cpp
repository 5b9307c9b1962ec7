// Every button of the load and save menus reaches its own format: single
// sprites loaded from and saved to each kind of picture file.
#include <gtest/gtest.h>

#include "tests/e2e/test_pics_support.h"
#include "toolkit/formats/wpictures.h"

namespace {

using namespace pics;

TEST(PictureFormats, EachMenuRowLoadsAndSavesItsFormat) {
    zep_temp_dir dir;
    zep_test_stage_resources(dir.path);
    configure(dir.path);
    const bytes pal = zep_test_read(dir.file("default.pal"));
    ASSERT_EQ(pal.size(), 768u);
    const char* exts[6] = {"blk", "pak", "pcx", "cel", "bmp", "lbm"};
    // Picture k is (k + 3) x (k + 2) with pixels that tell the formats apart.
    std::string s;
    for (int k = 0; k < 6; k++) {
        const int w = k + 3, h = k + 2;
        block b = wallocblock(int16_t(w), int16_t(h));
        for (int i = 0; i < w * h; i++) wblockpixels(b)[i] = uint8_t(k * 40 + i + 1);
        const std::string name = std::string("in.") + exts[k];
        ASSERT_EQ(zep_picture_format_for(name.c_str())->save(dir.file(name).c_str(), b, pal.data()), 0);
        wfreeblock(b);
        s += slot(k) + picmenu + loadsingle + loadrow(exts[k]) + choose(name) + cancelrow;
    }
    // The five save rows write slot k in their format.
    for (int k = 0; k < 5; k++) s += slot(k) + picmenu + savesingle + saverow(exts[k]) + choose(std::string("out.") + exts[k]) + cancelrow;
    auto r = zep_test_run_editor(dir.path, s + save("out.spr") + quit, false);
    ASSERT_EQ(r.status, 0) << r.errors;

    spriteset set(dir.file("out.spr"));
    ASSERT_EQ(set.status, 0);
    for (int k = 0; k < 6; k++) {
        SCOPED_TRACE(exts[k]);
        block b = set.slots[k];
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(wgetblockwidth(b), k + 3);
        EXPECT_EQ(wgetblockheight(b), k + 2);
        for (int i = 0; i < (k + 3) * (k + 2); i++) EXPECT_EQ(wblockpixels(b)[i], uint8_t(k * 40 + i + 1));
        if (k == 5) continue;
        const std::string out = dir.file(std::string("out.") + exts[k]);
        uint8_t filepal[768] = {};
        block back = zep_picture_format_for(out.c_str())->load(out.c_str(), filepal, nullptr);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(bytes(back, back + 4 + (k + 3) * (k + 2)), bytes(b, b + 4 + (k + 3) * (k + 2)));
        if (zep_picture_format_for(out.c_str())->palette) {
            EXPECT_EQ(bytes(filepal, filepal + 768), pal);
        }
        wfreeblock(back);
    }
}

}  // namespace

namespace {

using namespace pics;

// A file the picture menu cannot load leaves the slot alone (its message box
// shows the reason, which the format tests check word for word), and the menu
// stays open: the good file chosen next fills the slot.
TEST(PictureFormats, ARefusedFileLeavesTheMenuOpen) {
    zep_temp_dir dir;
    zep_test_stage_resources(dir.path);
    configure(dir.path);
    bytes four(128 + 32, 0);
    four[0] = 10, four[1] = 5, four[2] = 1, four[3] = 4, four[8] = 7, four[10] = 7, four[65] = 1, four[66] = 4;
    zep_test_write(dir.file("four.pcx"), four);
    bytes good = four;
    good[3] = 8;
    zep_test_write(dir.file("good.pcx"), good);
    const std::string opened = slot(3) + picmenu + loadsingle + loadrow(PCX) + choose("four.pcx");
    auto r = zep_test_run_editor(dir.path, opened + cancelrow + save("refused.spr") + slot(3) + picmenu + loadsingle +
                                               loadrow(PCX) + choose("four.pcx") + loadrow(PCX) + choose("good.pcx") +
                                               cancelrow + save("then.spr") + quit,
                                 false);
    ASSERT_EQ(r.status, 0) << r.errors;
    spriteset refused(dir.file("refused.spr")), then(dir.file("then.spr"));
    EXPECT_EQ(refused.slots[3], nullptr);
    ASSERT_NE(then.slots[3], nullptr);
    EXPECT_EQ(wgetblockwidth(then.slots[3]), 8);
}

}  // namespace
