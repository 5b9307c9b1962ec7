// The grid grab: where the cells are cut from, which slots they land in,
// the value fields and the dialog's look.
#include <map>

#include "editor/sprgrid.h"
#include "tests/e2e/editor_script.h"
#include "tests/editor/editor_fixture.h"
#include "toolkit/wbutt.h"
#include "toolkit/wtext.h"

namespace {

// A click on the grid dialog's control of that name.
std::string press(const char* name) { return edscript::click(GRID_CONTROLS, name); }

// The colour of screen pixel (x, y) while grabbing: every position of a
// 16x16 window differs, so a cut block tells where it came from.
uint8_t sheet(int x, int y) { return uint8_t((x * 7 + y * 13) % 251 + 1); }

class Grid : public EditorTest {
protected:
    int32_t saved[GRID_VARS];
    void SetUp() override {
        EditorTest::SetUp();
        std::copy(gridvars, gridvars + GRID_VARS, saved);
    }
    void TearDown() override {
        std::copy(saved, saved + GRID_VARS, gridvars);
        EditorTest::TearDown();
    }
    // Input for the dialog, with the mouse driver taking the script's events.
    void script(const std::string& text) {
        start(text);
        minit();
    }
    static void drawsheet() {
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) zep_screen[y * 320 + x] = sheet(x, y);
    }
    // The slot holds a w x h block cut at (x, y).
    static ::testing::AssertionResult cutfrom(int slot, int x, int y, int w, int h) {
        block b = sprites[slot];
        if (!b) return ::testing::AssertionFailure() << "slot " << slot << " is empty";
        if (wgetblockwidth(b) != w || wgetblockheight(b) != h)
            return ::testing::AssertionFailure() << "slot " << slot << " is " << wgetblockwidth(b) << "x"
                                                 << wgetblockheight(b);
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++)
                if (wblockpixels(b)[j * w + i] != sheet(x + i, y + j))
                    return ::testing::AssertionFailure() << "slot " << slot << " pixel " << i << "," << j;
        return ::testing::AssertionSuccess();
    }
    // A 1x1 marker that must survive the grab.
    static void mark(int slot) {
        sprites[slot] = wallocblock(1, 1);
        sprites[slot][4] = 0xEE;
    }
    static bool marked(int slot) { return sprites[slot] && wgetblockwidth(sprites[slot]) == 1 && sprites[slot][4] == 0xEE; }
};

TEST_F(Grid, StartValuesFillSlots1To240RowByRow) {
    drawsheet();
    snum = 1;
    performgrid(2);
    EXPECT_EQ(sprites[0], nullptr);
    EXPECT_EQ(sprites[241], nullptr);
    for (int r = 0; r < 12; r++)
        for (int q = 0; q < 20; q++) ASSERT_TRUE(cutfrom(1 + r * 20 + q, q * 16, r * 16, 16, 16));
    // Row 2, column 3.
    EXPECT_TRUE(cutfrom(44, 48, 32, 16, 16));
}

TEST_F(Grid, CellsFollowTheSpacingAndOffsets) {
    struct layout {
        int32_t vars[GRID_VARS];
        int16_t first;
        std::map<int, std::pair<int, int>> cut;  // slot -> top-left of its cell
        std::vector<int> kept;                   // slots that keep their sprite
    } const cases[] = {
        // Spacing 0: neighbours share a line of pixels; 2: one pixel between.
        {{8, 8, 3, 2, 0, 2, 0, 0}, 10, {{10, {0, 0}}, {11, {7, 0}}, {12, {14, 0}}, {13, {0, 9}}, {15, {14, 9}}}, {}},
        // Offset 10: the twentieth column at x 314 does not fit, yet uses its slot.
        {{16, 16, 20, 2, 1, 1, 10, 5}, 0, {{0, {10, 5}}, {18, {298, 5}}, {20, {10, 21}}}, {19, 39}},
        // From slot 1995 the last cell that fits ends in slot 2000.
        {{16, 16, 20, 1, 1, 1, 0, 0}, 1995, {{1995, {0, 0}}, {1999, {64, 0}}, {2000, {304, 0}}}, {}},
        // A cell of width or height 0 cuts nothing but uses up its slot.
        {{0, 16, 3, 1, 1, 1, 0, 0}, 5, {}, {5, 6, 7}},
        {{16, 0, 3, 1, 0, 0, 0, 0}, 5, {}, {5, 6, 7}},
        // Cells past the bottom edge keep their slots' sprites.
        {{16, 16, 1, 3, 1, 1, 0, 170}, 30, {{30, {0, 170}}}, {31, 32}},
    };
    drawsheet();
    for (const layout& c : cases) {
        wfreesprites(sprites, 0, SPR_LASTSLOT);
        std::copy(c.vars, c.vars + GRID_VARS, gridvars);
        for (int s : c.kept) mark(s);
        snum = c.first;
        performgrid(2);
        for (auto& [slot, at] : c.cut) EXPECT_TRUE(cutfrom(slot, at.first, at.second, c.vars[0], c.vars[1]));
        for (int s : c.kept) EXPECT_TRUE(marked(s)) << "slot " << s;
        EXPECT_EQ(snum, c.first) << "the current slot does not move";
    }
}

TEST_F(Grid, ViewOutlinesEveryCellInColour1) {
    wcls(0);
    int32_t v[GRID_VARS] = {10, 6, 2, 2, 2, 1, 3, 4};
    std::copy(v, v + GRID_VARS, gridvars);
    performgrid(1);
    // Cells at x 3 and 14 and y 4 and 10, touching vertically.
    for (auto [x, y] : {std::pair{3, 4}, {12, 4}, {3, 9}, {3, 10}, {14, 4}, {23, 9}, {23, 15}, {12, 15}})
        EXPECT_EQ(pixel(x, y), 1) << x << "," << y;
    EXPECT_EQ(pixel(13, 4), 0) << "one pixel between columns";
    EXPECT_EQ(pixel(5, 6), 0) << "cells are outlines";
    EXPECT_EQ(pixel(24, 4), 0);
}

TEST_F(Grid, TheValueFieldsTakeTwoDigitsAndLimitTheCellSize) {
    // Width box: 99 becomes 64; column box: 7; then Exit.
    script("release all\nframes 2\n" + press("width") + "key delete\nkey delete\ntype 99\nkey enter\n" + press("columns") +
           "key delete\nkey delete\ntype 7\nkey enter\n" + press("height") + "key delete\nkey delete\nkey enter\n" +
           press("exit"));
    wcopyscreen(0, 0, 319, 199, nullptr, 0, 0, background);
    sprgrid();
    EXPECT_EQ(gridvars[0], 64);
    EXPECT_EQ(gridvars[2], 7);
    EXPECT_EQ(gridvars[1], 0) << "an emptied field gives 0";
    // The box shows what is stored: "64" drawn as gridmenu draws it.
    block shown = wnewblock(201, 45, 232, 52);
    wbutt(200, 44, 233, 53);
    wtextcolor(255);
    wtextbackground(254);
    wtexttransparent(2);
    wouttextxy(210, 45, nullptr, "64");
    block expected = wnewblock(201, 45, 232, 52);
    EXPECT_EQ(0, memcmp(shown, expected, 4 + 32 * 8));
    wfreeblock(shown);
    wfreeblock(expected);
}

TEST_F(Grid, GrabFromTheDialogUsesThePicturePageAndRestoresTheDialog) {
    script("release all\nframes 2\n" + press("view") + "frames 2\nclick 100 100\nframes 2\n" + press("grab") +
           "frames 2\n" + press("exit"));
    // The picture page holds the sheet; the screen shows the editor.
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) clipboard[4 + y * 320 + x] = sheet(x, y);
    wcopyscreen(0, 0, 319, 199, nullptr, 0, 0, background);
    snum = 3;
    sprgrid();
    EXPECT_TRUE(cutfrom(3, 0, 0, 16, 16));
    EXPECT_TRUE(cutfrom(3 + 239, 304, 176, 16, 16));
    // The dialog stands over the editor screen again; the picture is gone.
    EXPECT_EQ(pixel(10, 10), background[4 + 10 * 320 + 10]);
    EXPECT_EQ(pixel(25, 30), 254);
}

}  // namespace
