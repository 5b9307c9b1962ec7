#include <vector>

#include "editor/sprlayout.h"
#include "tests/editor/editor_fixture.h"

namespace {

using Screen = EditorTest;

struct magcase {
    int16_t sx, sy, rx, ry;
    int32_t mag;
    int16_t max, may;
};

TEST_F(Screen, MagnificationFollowsTheLargerSideOfTheRegion) {
    const magcase cases[] = {
        {1, 1, 64, 64, 2, 128, 128}, {1, 1, 32, 32, 4, 128, 128}, {1, 1, 3, 3, 42, 126, 126},
        {1, 1, 43, 43, 2, 86, 86},   {5, 5, 67 - 5, 67 - 5, 2, 116, 116}, {1, 1, 1, 1, 128, 128, 128},
        {1, 1, 1, 64, 2, 2, 128},    {10, 20, 19, 22, 12, 120, 36},
    };
    for (const magcase& c : cases) {
        sx = c.sx, sy = c.sy, rx = c.rx, ry = c.ry;
        drawsprite();
        EXPECT_EQ(mag, c.mag) << c.rx - c.sx + 1 << "x" << c.ry - c.sy + 1;
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(may, c.may);
        // The frame closes the grid one pixel beyond its last cell.
        EXPECT_EQ(pixel(max + 2, may + 2), 1);
        if (max + 3 <= 130) {
            EXPECT_EQ(pixel(max + 3, 1), 0);
        }
    }
}

static uint8_t pattern(int x, int y) { return uint8_t(1 + (x * 7 + y * 13) % 200); }

// The grid as drawn by clearing its whole area and drawing every cell,
// each cell a bar of its colour, an onion pixel of a 0 cell on the
// checkerboard's even squares.
static std::vector<uint8_t> drawnwhole(const std::vector<uint8_t>& before, int16_t cx1, int16_t cy1, int16_t cx2,
                                       int16_t cy2) {
    std::vector<uint8_t> s = before;
    auto put = [&](int x, int y, uint8_t c) {
        if (x >= cx1 && x <= cx2 && y >= cy1 && y <= cy2) s[size_t(y * 320 + x)] = c;
    };
    for (int y = GRID_AREA.y1; y <= GRID_AREA.y2; y++)
        for (int x = GRID_AREA.x1; x <= GRID_AREA.x2; x++) put(x, y, 0);
    for (int x = GRID_AREA.x1; x <= max + GRID_X; x++) put(x, GRID_AREA.y1, 1), put(x, may + GRID_Y, 1);
    for (int y = GRID_AREA.y1; y <= may + GRID_Y; y++) put(GRID_AREA.x1, y, 1), put(max + GRID_X, y, 1);
    const block o = onion ? sprites[snum + onion] : nullptr;
    for (int ey = sy - 1; ey <= ry - 1; ey++)
        for (int ex = sx - 1; ex <= rx - 1; ex++) {
            const uint8_t c = doc_at(ex, ey);
            const uint8_t oc = c == 0 && o && ex < wgetblockwidth(o) && ey < wgetblockheight(o)
                                   ? wblockpixels(o)[ey * wgetblockwidth(o) + ex]
                                   : 0;
            const int x1 = GRID_X + (ex - sx + 1) * mag, y1 = GRID_Y + (ey - sy + 1) * mag;
            for (int j = 0; j < mag; j++)
                for (int i = 0; i < mag; i++) put(x1 + i, y1 + j, oc && (i + j) % 2 == 0 ? oc : c);
        }
    return s;
}

// drawsprite draws only the cells the screen does not show already and
// clears only around them; the screen must end as the whole redraw leaves
// it, whatever was there before: a grid already right, one cell changed,
// garbage, another region, the onion skin, a narrow clip.
TEST_F(Screen, TheGridEndsAsAWholeRedrawLeavesIt) {
    std::vector<uint8_t> cells(64 * 64);
    for (size_t i = 0; i < cells.size(); i++) cells[i] = uint8_t(i % 3 ? (i * 37) % 251 : 0);
    sprites[4] = wallocblock(40, 50);
    for (int i = 0; i < 40 * 50; i++) wblockpixels(sprites[4])[i] = uint8_t(100 + i % 50);
    struct {
        const char* what;
        int16_t sx, sy, rx, ry, onion;
        bool garbage, onechanged;
        rect clip;
    } cases[] = {
        {"whole area drawn twice", 1, 1, 64, 64, 0, false, false, {0, 0, 319, 199}},
        {"one cell changed", 1, 1, 64, 64, 0, false, true, {0, 0, 319, 199}},
        {"garbage under the grid", 1, 1, 64, 64, 0, true, false, {0, 0, 319, 199}},
        {"a 3x3 region after the whole area", 5, 9, 7, 11, 0, false, false, {0, 0, 319, 199}},
        {"a wide region", 1, 10, 64, 20, 0, true, true, {0, 0, 319, 199}},
        {"a tall region", 30, 1, 35, 64, 0, false, true, {0, 0, 319, 199}},
        {"the onion skin", 1, 1, 64, 64, 1, false, true, {0, 0, 319, 199}},
        {"the onion skin on a region", 2, 2, 20, 30, -1, true, false, {0, 0, 319, 199}},
        {"a clip across the grid", 1, 1, 40, 40, 0, true, true, {20, 7, 61, 90}},
    };
    std::vector<uint8_t> before(64000);
    for (const auto& c : cases) {
        snum = c.onion == 1 ? 3 : 5;
        onion = c.onion;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) doc_set(x, y, cells[size_t(y * 64 + x)]);
        sx = 1, sy = 1, rx = 64, ry = 64;
        drawsprite();  // what the screen showed before
        if (c.garbage)
            for (int i = 0; i < 64000; i++) zep_screen[i] = uint8_t(i * 13 + 5);
        sx = c.sx, sy = c.sy, rx = c.rx, ry = c.ry;
        if (c.onechanged) doc_set(sx + 1, sy, uint8_t(doc_at(sx + 1, sy) + 1));
        memcpy(before.data(), zep_screen, 64000);
        wclip(c.clip.x1, c.clip.y1, c.clip.x2, c.clip.y2);
        drawsprite();
        // mag, max and may of this region, as drawsprite sets them
        const std::vector<uint8_t> want = drawnwhole(before, c.clip.x1, c.clip.y1, c.clip.x2, c.clip.y2);
        wclip(0, 0, 319, 199);
        int differ = 0, first = -1;
        for (int i = 0; i < 64000; i++)
            if (zep_screen[i] != want[size_t(i)]) differ++, first = first < 0 ? i : first;
        EXPECT_EQ(differ, 0) << c.what << ": first at (" << first % 320 << ", " << first / 320 << ")";
    }
    onion = 0;
}

TEST_F(Screen, ScrollingMovesTheWholeAreaWithWrapAround) {
    struct region { int16_t sx, sy, rx, ry; };
    const region regions[] = {{1, 1, 64, 64}, {10, 5, 20, 30}, {3, 3, 3, 9}};
    for (const region& g : regions) {
        for (int16_t dir = 1; dir <= 4; dir++) {
            sx = g.sx, sy = g.sy, rx = g.rx, ry = g.ry;
            paintview(pattern);
            drawsprite();
            std::vector<uint8_t> before(area());
            scrolls(dir);
            int dx = dir == 3 ? 1 : dir == 4 ? -1 : 0, dy = dir == 1 ? 1 : dir == 2 ? -1 : 0;
            for (int x = 0; x < 64; x++)
                for (int y = 0; y < 64; y++)
                    ASSERT_EQ(doc_at(x, y), before[((x + dx + 64) % 64) * 64 + (y + dy + 64) % 64])
                        << "direction " << dir << " at " << x << "," << y;
            EXPECT_TRUE(screenmatchesspr()) << "direction " << dir << " region " << g.rx - g.sx + 1;
        }
    }
}

TEST_F(Screen, SixtyFourScrollsReturnTheImage) {
    paintview(pattern);
    drawsprite();
    std::vector<uint8_t> before(area());
    for (int i = 0; i < 64; i++) scrolls(1);
    EXPECT_EQ(area(), before);
    scrolls(7);  // no such direction
    EXPECT_EQ(area(), before);
}

TEST_F(Screen, TheViewFrameNeverReachesSprOrTheUndoSnapshot) {
    sx = 5, sy = 6, rx = 40, ry = 50;
    paintview(pattern);
    drawsprite();
    drawcross();
    EXPECT_EQ(pixel(sx + 235, sy + 1), 253);
    getundo();
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(pixel(sx + 235, sy + 1), 253);  // drawn again after the snapshot
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) ASSERT_EQ(undo[4 + y * 64 + x], pattern(x, y));
    erasecross();
    EXPECT_TRUE(screenmatchesspr());
}

TEST_F(Screen, UndoRestoresTheSnapshotAndCanBeRepeated) {
    paintview(pattern);
    drawsprite();
    drawcross();
    getundo();
    erasecross();
    paintview([](int, int) -> uint8_t { return 9; });
    drawcross();
    putundo();
    for (int i = 0; i < 2; i++) {
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++) ASSERT_EQ(doc_at(x, y), pattern(x, y));
        erasecross();
        EXPECT_TRUE(screenmatchesspr());
        drawcross();
        putundo();
    }
}

TEST_F(Screen, PreviewsShowCrossesEmptySlotsAndLargeSprites) {
    block big = wallocblock(100, 20);
    memset(big + 4, 7, 2000);
    sprites[1] = big;
    snum = 0;
    newsprite();
    // Box 1 (slot -1): a cross from corner to corner.
    EXPECT_EQ(pixel(120, 133), 1);
    EXPECT_EQ(pixel(183, 197), 1);
    // Box 2 (slot 0): "EMPTY" written in colour 1 on 0.
    int ones = 0;
    for (int x = 188; x < 228; x++)
        for (int y = 135; y < 143; y++) ones += pixel(x, y) == 1;
    EXPECT_GT(ones, 20);
    // Box 3 (slot 1): squeezed into the box, with its size written on it.
    EXPECT_EQ(pixel(300, 190), 7);
    EXPECT_EQ(pixel(317 - 1, 197), 7);
    snum = SPR_LASTSLOT;
    newsprite();
    EXPECT_EQ(pixel(252, 133), 1);  // box 3 (slot 2001) crossed
    EXPECT_EQ(pixel(315, 197), 1);
}

TEST(Dissolve, TableWalksTheAntiDiagonalsFromTheTopRight) {
    int16_t t[WDISSOLVE_VALUES];
    wmakedissolve(t);
    EXPECT_EQ(t[0], 256);
    const int16_t head[] = {15, 0, 14, 0, 15, 1, 13, 0, 14, 1, 15, 2};
    const int16_t tail[] = {0, 13, 1, 14, 2, 15, 0, 14, 1, 15, 0, 15};
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(t[1 + i], head[i]);
        EXPECT_EQ(t[WDISSOLVE_VALUES - 12 + i], tail[i]);
    }
    bool seen[16][16] = {};
    for (int i = 0; i < 256; i++) {
        ASSERT_FALSE(seen[t[1 + 2 * i]][t[2 + 2 * i]]);
        seen[t[1 + 2 * i]][t[2 + 2 * i]] = true;
    }
}

}  // namespace
