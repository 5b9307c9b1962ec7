// The grid grab driven through the editor's screen: a sheet of 16x16
// sprites on the picture page cut into slots 1-240.
#include <gtest/gtest.h>

#include "tests/e2e/test_pics_support.h"

namespace {

using namespace pics;

// A sheet of 20 x 12 round figures, each in its own colour with a notch
// that moves from cell to cell; the bottom 8 rows stay empty.
uint8_t sheet(int x, int y) {
    if (y >= 192) return 0;
    const int q = x / 16, r = y / 16, cx = x % 16 - 8, cy = y % 16 - 8;
    if (cx * cx + cy * cy > 49) return 0;
    if (x % 16 == (q + r) % 16 && cy < 0) return 1;
    return uint8_t(16 + (r * 20 + q) % 200);
}

TEST(GridGrab, ASheetOf16x16SpritesFillsSlots1To240) {
    zep_temp_dir dir;
    zep_test_stage_resources(dir.path);
    configure(dir.path);
    zep_test_write(dir.file("sheet.blk"), blkfile(320, 200, sheet));
    const std::string shots = shotdir();
    // Load the sheet, place it, close the menus; slot 1; the grid grab in
    // the other tool bank: look at the grid, then grab.
    const std::string s = loadpic(BLK, "sheet.blk") + "click 160 100 right\nframes 2\n" + cancelrow + nextslot +
                          bankswitch + tool(TOOL_GRID_GRAB) + "frames 2\nshot " + shots + "/grid_dialog.png\n" +
                          click(GRID_CONTROLS, "view") + "frames 2\nshot " + shots + "/grid_view.png\nclick 160 100\nframes 2\n" +
                          click(GRID_CONTROLS, "grab") + "frames 2\nshot " + shots + "/grid_after_grab.png\n" +
                          click(GRID_CONTROLS, "exit") +
                          "frames 2\n" + bankswitch + save("out.spr") + quit;
    auto r = zep_test_run_editor(dir.path, s, false);
    ASSERT_EQ(r.status, 0) << r.errors;
    spriteset set(dir.file("out.spr"));
    ASSERT_EQ(set.status, 0);
    EXPECT_EQ(set.slots[0], nullptr);
    EXPECT_EQ(set.slots[241], nullptr);
    for (int n = 1; n <= 240; n++) {
        ASSERT_NE(set.slots[n], nullptr) << "slot " << n;
        ASSERT_EQ(wgetblockwidth(set.slots[n]), 16);
        ASSERT_EQ(wgetblockheight(set.slots[n]), 16);
    }
    // Slot 44 holds the cell of row 2, column 3: x 48-63, y 32-47.
    bytes want;
    for (int y = 32; y < 48; y++)
        for (int x = 48; x < 64; x++) want.push_back(sheet(x, y));
    EXPECT_EQ(bytes(wblockpixels(set.slots[44]), wblockpixels(set.slots[44]) + 256), want);
}

}  // namespace
