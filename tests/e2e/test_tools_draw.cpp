// The drawing tools through the real editor: each draws on the magnified
// grid, the edit area is stored and saved, and the saved sprite's pixels
// are compared with the cells the tool must have drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/e2e/editor_script.h"
#include "tests/editor/sprdraw_ref.h"
#include "toolkit/wscpoly.h"
#include "toolkit/wscreen.h"

namespace {

using namespace edscript;
using namespace drawref;

// Screen point of grid cell (x, y) at the start-up magnification of 2.
std::string at(int x, int y) { return cellat(x, y); }
std::string drag(int x1, int y1, int x2, int y2, const char* button = "left") {
    return "move " + at(x1, y1) + "\npress " + button + "\nframes 2\nmove " + at((x1 + x2) / 2, (y1 + y2) / 2) +
           "\nframes 2\nmove " + at(x2, y2) + "\nframes 2\nrelease " + button + "\nframes 2\n";
}
std::string gridclick(int x, int y, const char* button = "left") { return cell(x, y, 2, button); }
std::string rightcolour(int c) { return colour(c, "right"); }
std::string shotfile(const std::string& name) {
    std::string d = std::string(ZEP_BUILD_DIR) + "/shots";
    std::filesystem::create_directories(d);
    return d + "/" + name;
}

class Drawing : public editor_dir_test {
protected:
    // Runs the script, stores the edit area, saves it and returns slot 0's pixels.
    bytes drawn(const std::string& script) {
        auto r = zep_test_run_editor(dir.path, script + store + save("out.spr") + quit, false);
        EXPECT_EQ(r.status, 0) << r.errors;
        bytes f = zep_test_read(dir.file("out.spr"));
        if (f.size() != 785 + 6 + 4096) return {};
        return bytes(f.begin() + 791, f.begin() + 791 + 4096);
    }
    static bytes image(const std::function<uint8_t(int, int)>& f) {
        bytes b(4096);
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) b[size_t(y * 64 + x)] = f(x, y);
        return b;
    }
    static bytes cells(const cellset& s, uint8_t c) {
        return image([&](int x, int y) { return uint8_t(s.count({x, y}) ? c : 0); });
    }
};

TEST_F(Drawing, EachShapeToolSavesTheCellsItDrew) {
    cellset filledbox, triangle = idealline(5, 5, 40, 5);
    for (int x = 3; x <= 20; x++)
        for (int y = 3; y <= 12; y++) filledbox.insert({x, y});
    for (auto c : idealline(40, 5, 20, 40)) triangle.insert(c);
    const std::string tri = gridclick(40, 5) + gridclick(20, 40) + gridclick(0, 0, "right");
    struct toolcase {
        int tool;
        std::string gesture;
        cellset expected;
    } const cases[] = {
        {1, drag(4, 4, 19, 14), idealline(4, 4, 19, 14)},
        {2, drag(20, 12, 3, 3), idealbox(20, 12, 3, 3)},
        {3, drag(3, 12, 20, 3), filledbox},
        {4, drag(30, 30, 38, 50), idealellipse(30, 30, 8, 8, false)},
        {5, drag(30, 30, 22, 31), idealellipse(30, 30, 8, 8, true)},
        {6, drag(30, 30, 42, 36), idealellipse(30, 30, 12, 6, false)},
        {7, drag(30, 30, 25, 14), idealellipse(30, 30, 5, 16, true)},
        {8, drag(5, 5, 5, 5) + tri, triangle},
    };
    for (const toolcase& c : cases)
        EXPECT_EQ(drawn(colour(5) + tool(c.tool) + c.gesture), cells(c.expected, 5)) << "tool " << c.tool;
}

TEST_F(Drawing, TheFilledPolygonIsClosedAndFilled) {
    // The area is the toolkit's scan polygon of the vertices, on top of the
    // edges committed while they were clicked.
    const int v[][2] = {{5, 5}, {50, 10}, {30, 45}, {8, 30}};
    std::string s = colour(6) + tool(TOOL_FILLED_POLYGON) + drag(5, 5, 5, 5);
    cellset expected;
    for (int i = 1; i < 4; i++) {
        s += gridclick(v[i][0], v[i][1]);
        for (auto c : idealline(v[i - 1][0], v[i - 1][1], v[i][0], v[i][1])) expected.insert(c);
    }
    s += gridclick(60, 60, "right");
    winitpoly(200);
    block area = wallocblock(64, 64);
    wsetscreen(area);
    wsetcolor(6);
    polypoint pts[4];
    for (int i = 0; i < 4; i++) pts[i] = {int16_t(v[i][0]), int16_t(v[i][1]), 0, 0};
    scanpoly poly;
    wscan_convertpoly(pts, 4, &poly);
    wdraw_scanpoly(0, 0, &poly, nullptr);
    wfree_scanpoly(&poly);
    wnormscreen();
    wdeinitpoly();
    bytes want = cells(expected, 6);
    for (int i = 0; i < 4096; i++)
        if (area[4 + i]) want[size_t(i)] = 6;
    wfreeblock(area);
    EXPECT_EQ(drawn(s), want);
}

TEST_F(Drawing, FillReplaceAndPick) {
    // A box outline filled from inside; the fill stops at the outline.
    const bytes filled = drawn(colour(5) + tool(TOOL_BOX) + drag(10, 10, 30, 30) + colour(7) + tool(TOOL_FILL) + gridclick(20, 20));
    EXPECT_EQ(filled, image([](int x, int y) -> uint8_t {
                  if (x < 10 || x > 30 || y < 10 || y > 30) return 0;
                  return x == 10 || x == 30 || y == 10 || y == 30 ? 5 : 7;
              }));
    // Colour 5 becomes colour 9 inside a rectangle dragged with the right button.
    const bytes replaced = drawn(colour(5) + tool(TOOL_FILLED_BOX) + drag(3, 3, 20, 12) + rightcolour(5) + colour(9) + tool(TOOL_REPLACE) +
                                 drag(40, 40, 10, 0, "right"));
    EXPECT_EQ(replaced, image([](int x, int y) -> uint8_t {
                  if (x < 3 || x > 20 || y < 3 || y > 12) return 0;
                  return x >= 10 ? 9 : 5;
              }));
    // The pick tool takes colour 5 from the sprite for the left button.
    const bytes picked = drawn(colour(5) + gridclick(2, 2) + colour(9) + tool(TOOL_PICK) + gridclick(2, 2) + tool(TOOL_PENCIL) +
                               gridclick(3, 3));
    EXPECT_EQ(picked, image([](int x, int y) -> uint8_t { return (x == 2 && y == 2) || (x == 3 && y == 3) ? 5 : 0; }));
}

TEST_F(Drawing, TheRubberBandPreviewFollowsThePointer) {
    // A line, then an ellipse being dragged; the shot shows its preview.
    const std::string s = colour(5) + tool(TOOL_LINE) + drag(4, 4, 40, 20) + colour(12) + tool(TOOL_ELLIPSE) + "move " + at(30, 40) +
                          "\npress left\nframes 2\nmove " + at(50, 50) + "\nframes 2\nshot " +
                          shotfile("tools_rubberband.png") + "\nrelease left\nframes 2\n";
    const bytes out = drawn(s);
    cellset both = idealline(4, 4, 40, 20);
    EXPECT_EQ(out, image([&](int x, int y) -> uint8_t {
                  if (idealellipse(30, 40, 20, 10, false).count({x, y})) return 12;
                  return both.count({x, y}) ? 5 : 0;
              }));
}

}  // namespace
