// Where the dispatcher sends a click: a table of screen points against the
// areas of the main screen, and the drawn screen against the areas, so that
// drawing and hit testing cannot drift apart.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/sprdispatch.h"
#include "editor/sprlayout.h"
#include "tests/editor/editor_fixture.h"

namespace {

using Dispatch = EditorTest;
using A = clickarea;

struct pointcase {
    const char* what;
    int16_t x, y;
    clickarea area;
};

// The numbers are the screen's own, written out here rather than taken from
// the layout, so a changed number there shows up.
const pointcase CHAIN[] = {
    {"grid, first cell", 2, 2, A::grid},
    {"grid, last pixel", 129, 129, A::grid},
    {"grid: left of its frame counts as the first column", 0, 60, A::grid},
    {"grid: above its frame counts as the first row", 60, 0, A::grid},
    {"right of the grid", 130, 60, A::none},
    {"below the grid", 60, 130, A::none},
    {"view, first pixel", 236, 2, A::view},
    {"view, last pixel", 299, 65, A::view},
    {"view frame is not the view", 235, 30, A::none},
    {"view frame, right", 300, 30, A::none},
    {"swap, inside the mouse", 53, 174, A::swap},
    {"swap, its border", 52, 180, A::none},
    {"swap, right border", 64, 180, A::none},
    {"palette editing counts its border", 102, 134, A::palette_edit},
    {"palette editing, far corner", 116, 164, A::palette_edit},
    {"right of palette editing", 117, 150, A::none},
    {"palette, first swatch", 2, 133, A::palette},
    {"palette, last pixel answered", 96, 164, A::palette},
    {"palette, its right border", 97, 150, A::none},
    {"palette, above", 50, 132, A::none},
    {"palette, below", 50, 165, A::none},
    {"store, top-left", 160, 119, A::store},
    {"store, bottom-right", 183, 129, A::store},
    {"store, left border", 159, 124, A::none},
    {"store, bottom border", 171, 130, A::none},
    {"next, top-left", 305, 118, A::next},
    {"next, bottom-right", 316, 129, A::next},
    {"next, right border", 317, 124, A::none},
    {"previous, top-left", 187, 118, A::previous},
    {"previous, bottom-right", 198, 129, A::previous},
    {"previous, left border", 186, 124, A::none},
    {"fetch, top-left", 133, 119, A::fetch},
    {"fetch, bottom-right", 156, 129, A::fetch},
    {"fetch, right border", 157, 124, A::none},
    {"knob at 200: its inside", 201, 119, A::knob},
    {"knob at 200: last pixel", 202, 127, A::knob},
    {"knob at 200: its left edge", 200, 122, A::none},
    {"knob at 200: its right edge", 203, 122, A::none},
    {"knob at 200: above", 201, 118, A::none},
    {"scroll column, top-left", 302, 3, A::scroll},
    {"scroll column, bottom-right", 316, 63, A::scroll},
    {"scroll column, between buttons", 305, 20, A::scroll},
    {"scroll column, right border", 317, 30, A::none},
    {"corner 1, top-left", 236, 69, A::corner1},
    {"corner 1, last row answered", 265, 77, A::corner1},
    {"corner 1: its bottom rows do not answer", 250, 78, A::none},
    {"corner 2, top-left", 270, 69, A::corner2},
    {"corner 2, bottom-right", 299, 77, A::corner2},
    {"between the corner buttons", 267, 73, A::none},
    {"the tool grid is not in the chain", 140, 12, A::none},
    {"the help button is not in the chain", 310, 73, A::none},
};

TEST_F(Dispatch, TheFirstAreaThatHoldsAPointTakesIt) {
    for (const pointcase& c : CHAIN)
        EXPECT_STREQ(clickareaname(chainarea(c.x, c.y)), clickareaname(c.area)) << c.what << " (" << c.x << "," << c.y << ")";
}

TEST_F(Dispatch, TheGridAndTheKnobFollowTheEditorState) {
    // A region 64 wide and 32 high: the grid is 128 x 64.
    sx = sy = 1, rx = 64, ry = 32;
    drawsprite();
    ASSERT_EQ(may, 64);
    const pointcase cases[] = {
        {"last grid row", 60, 65, A::grid},
        {"below the shorter grid", 60, 66, A::none},
        {"grid still the full width", 129, 30, A::grid},
    };
    for (const pointcase& c : cases) EXPECT_STREQ(clickareaname(chainarea(c.x, c.y)), clickareaname(c.area)) << c.what;
    slide = 250;
    EXPECT_EQ(chainarea(251, 122), A::knob);
    EXPECT_EQ(chainarea(201, 122), A::none);
}

TEST_F(Dispatch, TheChecksAfterTheChain) {
    const struct {
        const char* what;
        int16_t x, y;
        int scroll, extra, toolbutton;
        bool toolgrid;
        clickfield field;
    } cases[] = {
        // what                                   x    y   scroll extra tool  grid   field
        {"scroll up", 309, 10, 1, -1, -1, false, clickfield::none},
        {"scroll down", 309, 55, 2, -1, -1, false, clickfield::none},
        {"scroll left", 305, 34, 3, -1, -1, false, clickfield::none},
        {"left is tested before right", 309, 34, 3, -1, -1, false, clickfield::none},
        {"scroll right", 310, 34, 4, -1, -1, false, clickfield::none},
        {"between up and left", 309, 19, 0, -1, -1, false, clickfield::none},
        {"extra box 0, left edge counts", 134, 110, 0, 0, -1, false, clickfield::none},
        {"extra box 0 before box 1 where they meet", 146, 110, 0, 0, -1, false, clickfield::none},
        {"extra box 1", 148, 110, 0, 1, -1, false, clickfield::none},
        {"extra box 6", 210, 110, 0, 6, -1, false, clickfield::none},
        {"extra boxes: top edge does not count", 140, 103, 0, -1, -1, false, clickfield::none},
        {"extra boxes: first row", 140, 104, 0, 0, -1, false, clickfield::none},
        {"tool 0", 140, 12, 0, -1, 0, true, clickfield::none},
        {"tool 0, top-left", 135, 6, 0, -1, 0, true, clickfield::none},
        {"tool 0's top row is outside the tool grid", 140, 5, 0, -1, 0, false, clickfield::none},
        {"gap after tool 0", 146, 12, 0, -1, -1, true, clickfield::none},
        {"tool 1", 150, 12, 0, -1, 1, true, clickfield::none},
        {"gap between rows", 140, 20, 0, -1, -1, true, clickfield::none},
        {"tool 29, the last", 215, 92, 0, -1, 29, true, clickfield::none},
        {"right of the tool grid", 221, 92, 0, -1, -1, false, clickfield::none},
        {"help button", 305, 73, 0, -1, -1, false, clickfield::help},
        {"width field", 291, 86, 0, -1, -1, false, clickfield::width},
        {"width field, far corner", 305, 92, 0, -1, -1, false, clickfield::width},
        {"between width and height", 298, 93, 0, -1, -1, false, clickfield::none},
        {"height field", 291, 94, 0, -1, -1, false, clickfield::height},
        {"slot field", 291, 102, 0, -1, -1, false, clickfield::slot},
        {"left of the fields", 290, 88, 0, -1, -1, false, clickfield::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scrolldirection(c.x, c.y), c.scroll) << c.what;
        EXPECT_EQ(extraboxat(c.x, c.y), c.extra) << c.what;
        EXPECT_EQ(toolbuttonat(c.x, c.y), c.toolbutton) << c.what;
        EXPECT_EQ(TOOL_GRID_AREA.holds(c.x, c.y), c.toolgrid) << c.what;
        EXPECT_EQ(int(fieldat(c.x, c.y)), int(c.field)) << c.what;
    }
}

// The drawn rectangle around (x, y): the points reached from it without
// crossing colour 0, the outline of a raised button.
struct region {
    int x1 = 320, y1 = 200, x2 = -1, y2 = -1;
    size_t points = 0;
};
region drawnbutton(int x, int y) {
    region r;
    std::vector<std::pair<int, int>> todo{{x, y}};
    std::set<std::pair<int, int>> seen{{x, y}};
    while (!todo.empty()) {
        auto [px_, py_] = todo.back();
        todo.pop_back();
        r.points++;
        r.x1 = std::min(r.x1, px_), r.y1 = std::min(r.y1, py_);
        r.x2 = std::max(r.x2, px_), r.y2 = std::max(r.y2, py_);
        const std::pair<int, int> next[] = {{px_ + 1, py_}, {px_ - 1, py_}, {px_, py_ + 1}, {px_, py_ - 1}};
        for (auto n : next) {
            if (n.first < 0 || n.first > 319 || n.second < 0 || n.second > 199) continue;
            if (zep_screen[n.second * 320 + n.first] == 0 || !seen.insert(n).second) continue;
            todo.push_back(n);
        }
    }
    return r;
}

TEST_F(Dispatch, EveryRaisedButtonAnswersOnlyWhereItIsDrawn) {
    // Each button by the point the scripted tests click; the test finds its
    // outline on the drawn screen.
    const struct {
        const char* what;
        int16_t x, y;
        clickarea area;
        int scroll;
    } buttons[] = {
        {"store", 171, 124, A::store, 0},       {"fetch", 144, 124, A::fetch, 0},
        {"previous", 192, 123, A::previous, 0}, {"next", 310, 123, A::next, 0},
        {"corner 1", 250, 73, A::corner1, 0},   {"corner 2", 284, 73, A::corner2, 0},
        {"scroll up", 309, 10, A::scroll, 1},   {"scroll down", 309, 55, A::scroll, 2},
        {"scroll left", 305, 34, A::scroll, 3}, {"scroll right", 314, 34, A::scroll, 4},
    };
    // The selected corner's outline is drawn in 253; with neither selected
    // both are black.
    corner = 0;
    drawcornerframes();
    for (const auto& b : buttons) {
        const region r = drawnbutton(b.x, b.y);
        ASSERT_EQ(r.points, size_t((r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1))) << b.what << ": not a drawn rectangle";
        ASSERT_LT(r.points, 2000u) << b.what << ": no outline around it";
        size_t answered = 0;
        for (int16_t y = 0; y < 200; y++)
            for (int16_t x = 0; x < 320; x++) {
                if (chainarea(x, y) != b.area || (b.scroll && scrolldirection(x, y) != b.scroll)) continue;
                answered++;
                // Within the button or on its black outline.
                EXPECT_TRUE(x >= r.x1 - 1 && x <= r.x2 + 1 && y >= r.y1 - 1 && y <= r.y2 + 1)
                    << b.what << " answers at " << x << "," << y << " outside its drawing " << r.x1 << "," << r.y1 << "-"
                    << r.x2 << "," << r.y2;
            }
        // The button answers over most of its face.
        EXPECT_GT(answered * 10, r.points * 7) << b.what;
    }
}

TEST_F(Dispatch, APaletteClickPicksTheColourDrawnUnderIt) {
    int answered = 0;
    for (int16_t y = 0; y < 200; y++)
        for (int16_t x = 0; x < 320; x++) {
            if (chainarea(x, y) != A::palette) continue;
            answered++;
            EXPECT_EQ(pixel(x, y), palettecolour(x, y)) << x << "," << y;
        }
    EXPECT_EQ(answered, 95 * 32);
}

TEST_F(Dispatch, ToolButtonsAndExtraBoxesAnswerOnWhatIsDrawnForThem) {
    for (int i = 0; i < 7; i++) excol[i] = int16_t(40 + i);
    drawscreen();
    for (int16_t y = 0; y < 200; y++)
        for (int16_t x = 0; x < 320; x++) {
            const uint8_t p = pixel(x, y);
            // Buttons are black where no icon is drawn; the current tool's
            // is framed in 253.  The gaps between rows are the screen's face.
            if (TOOL_GRID_AREA.holds(x, y) && toolbuttonat(x, y) >= 0) {
                EXPECT_TRUE(p == 0 || p == 253) << "tool button " << toolbuttonat(x, y) << " at " << x << "," << y;
            }
            const int i = extraboxat(x, y);
            if (i >= 0) {
                EXPECT_TRUE(p == 253 || p == excol[i] || (i < 6 && p == excol[i + 1]))
                    << "extra box " << i << " at " << x << "," << y << " shows " << int(p);
            }
        }
}

}  // namespace
