// The picture page and the cut buffer through the real editor: grabs from a
// loaded picture, stamps and put-backs saved with the page, cut and paste.
#include <gtest/gtest.h>

#include "tests/e2e/test_pics_support.h"

namespace {

using namespace pics;

uint8_t picture(int x, int y) { return uint8_t((x * 7 + y * 13) % 251 + 1); }

std::string at(int x, int y) { return cellat(x, y); }
std::string gridclick(int x, int y) { return cell(x, y); }
std::string pageclick(int x, int y, const char* b = "left") { return click(x, y, b); }

class Clipboard : public editor_dir_test {
protected:
    zep_run_result run(const std::string& script) {
        return zep_test_run_editor(dir.path, script + save("out.spr") + quit, false);
    }
};

TEST_F(Clipboard, GrabsFromALoadedPictureAndStampsBackOntoThePage) {
    zep_test_write(dir.file("pic.blk"), blkfile(320, 200, picture));
    const std::string s =
        loadpic(BLK, "pic.blk") + "click 160 100 right\nframes 2\n" + cancelrow + bankswitch +
        // Into the edit area: (100, 50)-(130, 70); stored in slot 0.
        tool(TOOL_GRAB) + pageclick(100, 50) + "move 130 70\nframes 3\n" + pageclick(130, 70) + store +
        // Into slot 1 whatever its size: (10, 20)-(20, 25).
        nextslot + tool(TOOL_GRAB_SLOT) + pageclick(10, 20) + "move 20 25\nframes 3\n" + pageclick(20, 25) +
        // The edit area stamped at (200, 100), then put back at the last grab.
        tool(TOOL_PUT) + pageclick(200, 100) + pageclick(0, 0, "right") + tool(TOOL_PUT_BACK) +
        "shot " + shotdir() + "/tools_after_grab.png\n" +
        // Back to the first bank, where the picture menu and the file commands are.
        bankswitch + picmenu + savepic(BLK, "page.blk") + cancelrow;
    auto r = run(s);
    ASSERT_EQ(r.status, 0) << r.errors;

    spriteset set(dir.file("out.spr"));
    ASSERT_EQ(set.status, 0);
    ASSERT_NE(set.slots[0], nullptr);
    ASSERT_NE(set.slots[1], nullptr);
    ASSERT_EQ(wgetblockwidth(set.slots[0]), 31);
    ASSERT_EQ(wgetblockheight(set.slots[0]), 21);
    ASSERT_EQ(wgetblockwidth(set.slots[1]), 11);
    ASSERT_EQ(wgetblockheight(set.slots[1]), 6);
    for (int y = 0; y < 21; y++)
        for (int x = 0; x < 31; x++) ASSERT_EQ(wblockpixels(set.slots[0])[y * 31 + x], picture(100 + x, 50 + y));
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 11; x++) ASSERT_EQ(wblockpixels(set.slots[1])[y * 11 + x], picture(10 + x, 20 + y));

    const bytes page = zep_test_read(dir.file("page.blk"));
    ASSERT_EQ(page.size(), 4u + 64000);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            uint8_t want = picture(x, y);
            for (auto [ox, oy] : {std::pair{200, 100}, std::pair{10, 20}})
                if (x >= ox && x < ox + 31 && y >= oy && y < oy + 21) want = picture(100 + x - ox, 50 + y - oy);
            ASSERT_EQ(page[size_t(4 + y * 320 + x)], want) << x << "," << y;
        }
}

TEST_F(Clipboard, CutAndPasteCopyARectangleWithColourZeroClear) {
    const std::string dots = colour(5) + gridclick(2, 2) + gridclick(3, 3) + colour(9) + gridclick(4, 2);
    // Cut (2, 2)-(4, 3), then paste it holding its bottom-right cell at (20, 21).
    const std::string s = dots + tool(TOOL_CUT) + "move " + at(2, 2) + "\npress left\nframes 2\nmove " + at(4, 3) +
                          "\nframes 2\nrelease left\nframes 2\n" + tool(TOOL_PASTE) + gridclick(20, 21) + store;
    auto r = run(s);
    ASSERT_EQ(r.status, 0) << r.errors;
    bytes px(4096, 0);
    for (auto [x, y, c] : {std::tuple{2, 2, 5}, {3, 3, 5}, {4, 2, 9}, {18, 20, 5}, {19, 21, 5}, {20, 20, 9}})
        px[size_t(y * 64 + x)] = uint8_t(c);
    EXPECT_EQ(zep_test_read(dir.file("out.spr")), spritefile(pal, {{0, sprite{64, 64, px}}}));
}

}  // namespace
