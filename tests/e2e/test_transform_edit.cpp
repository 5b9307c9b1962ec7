// Mirroring, turning, trimming, free rotation and copying driven through
// the editor's screen, with the saved sprite files compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/editor_script.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/wscreen.h"

namespace {

using namespace edscript;

const std::string bankswitch = tool(TOOL_BANK);

std::string keepshot(const std::string& name) {
    std::filesystem::create_directories(std::string(ZEP_BUILD_DIR) + "/shots");
    return "shot " + std::string(ZEP_BUILD_DIR) + "/shots/" + name + "\n";
}

// The slots of a saved sprite file.
struct saved {
    block slots[2001] = {};
    uint8_t pal[768] = {};
    int16_t status;
    explicit saved(const std::string& path) { status = wloadsprites(pal, path.c_str(), slots, 0, 2000); }
    ~saved() { wfreesprites(slots, 0, 2000); }
    int w(int n) const { return slots[n] ? wgetblockwidth(slots[n]) : -1; }
    int h(int n) const { return slots[n] ? wgetblockheight(slots[n]) : -1; }
    uint8_t at(int n, int x, int y) const { return slots[n][4 + y * w(n) + x]; }
};

class TransformRun : public editor_dir_test {
protected:
    // Runs the script, saves the set as out.spr and quits.
    void runandsave(const std::string& script) {
        auto r = zep_test_run_editor(dir.path, script + save("out.spr") + quit, false);
        ASSERT_EQ(r.status, 0) << r.errors;
    }
    static sprite blank(int w, int h) { return {w, h, bytes(size_t(w * h), 0)}; }
    static void dot(sprite& s, int x, int y, uint8_t c) { s.pixels[size_t(y * s.w + x)] = c; }
};

TEST_F(TransformRun, MirrorAndQuarterTurnMoveThePixels) {
    // Dots at (0,0), (3,1) in colour 5 and (10,0) in colour 7; mirrored
    // left to right into slot 0, then turned a quarter anticlockwise into
    // slot 1.
    const std::string s = colour(5) + cell(0, 0) + cell(3, 1) + colour(7) + cell(10, 0) + tool(TOOL_FLIP_X) + store +
                          nextslot + bankswitch + tool(TOOL_QUARTER_TURN) + store + bankswitch;
    runandsave(s);
    sprite a = blank(64, 64), b = blank(64, 64);
    dot(a, 63, 0, 5), dot(a, 60, 1, 5), dot(a, 53, 0, 7);
    dot(b, 0, 0, 5), dot(b, 1, 3, 5), dot(b, 0, 10, 7);
    EXPECT_EQ(zep_test_read(dir.file("out.spr")), spritefile(pal, {{0, a}, {1, b}}));
}

TEST_F(TransformRun, TrimThenShrinkCropTheCurrentSprite) {
    sprite in = blank(20, 20);
    dot(in, 3, 5, 4), dot(in, 7, 9, 6);
    zep_test_write(dir.file("in.spr"), spritefile(pal, {{0, in}}));
    // Trim, shrink, then store the edit area into slot 1: it holds the
    // cropped sprite with its displayed region.
    runandsave(load("in.spr") + bankswitch + tool(TOOL_TRIM) + ok + "frames 2\n" + keepshot("transform_trimmed.png") +
               tool(TOOL_SHRINK) + ok + bankswitch + nextslot + store);
    sprite out = blank(5, 5);
    dot(out, 0, 0, 4), dot(out, 4, 4, 6);
    EXPECT_EQ(zep_test_read(dir.file("out.spr")), spritefile(pal, {{0, out}, {1, out}}));
}

// A 20x6 bar, colour 5 at its left end, 7 at its right end, 9 between.
sprite barsprite() {
    sprite s{20, 6, bytes(120)};
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 20; x++) s.pixels[size_t(y * 20 + x)] = x < 2 ? 5 : x > 17 ? 7 : 9;
    return s;
}

TEST_F(TransformRun, MultipleFramesFillFiveToEight) {
    zep_test_write(dir.file("in.spr"), spritefile(pal, {{0, barsprite()}}));
    std::string s = load("in.spr") + fetch + bankswitch + tool(TOOL_ROTATE) + "frames 2\n" + keepshot("rotate_menu.png");
    for (int i = 0; i < 4; i++) s += click(ROTATE_CONTROLS, "start +");  // Start 1 -> 5
    s += click(ROTATE_CONTROLS, "end -") + click(ROTATE_CONTROLS, "end -");         // End 10 -> 8
    s += "frames 2\n" + keepshot("rotate_menu_5_8.png") + click(ROTATE_CONTROLS, "multiple frames") + "frames 2\n" + bankswitch;
    runandsave(s);
    saved set(dir.file("out.spr"));
    ASSERT_EQ(set.status, 0);
    for (int n = 5; n <= 8; n++) {
        ASSERT_NE(set.slots[n], nullptr) << n;
        EXPECT_EQ(set.w(n), set.w(5));
        EXPECT_EQ(set.h(n), set.h(5));
    }
    EXPECT_EQ(set.slots[4], nullptr);
    EXPECT_EQ(set.slots[9], nullptr);
    // The first frame is the bar itself, unturned, inside the common box.
    const sprite bar = barsprite();
    int x0 = -1, y0 = -1;
    for (int y = 0; y < set.h(5) && x0 < 0; y++)
        for (int x = 0; x < set.w(5); x++)
            if (set.at(5, x, y)) { x0 = x, y0 = y; break; }
    ASSERT_GE(x0, 0);
    ASSERT_LE(x0 + 20, set.w(5));
    ASSERT_LE(y0 + 6, set.h(5));
    for (int y = 0; y < set.h(5); y++)
        for (int x = 0; x < set.w(5); x++) {
            const bool in = x >= x0 && x < x0 + 20 && y >= y0 && y < y0 + 6;
            EXPECT_EQ(set.at(5, x, y), in ? bar.pixels[size_t((y - y0) * 20 + x - x0)] : 0) << x << "," << y;
        }
}

TEST_F(TransformRun, OneFrameStoresTheTurnedSpriteInTheCurrentSlot) {
    zep_test_write(dir.file("in.spr"), spritefile(pal, {{0, barsprite()}}));
    // One Frame; a poll on the angle display snaps to 90 degrees; DONE.
    const std::string s = load("in.spr") + fetch + bankswitch + tool(TOOL_ROTATE) + click(ROTATE_CONTROLS, "one frame") + "frames 2\n" +
                          moveto(hitof(ROTATE_BAR_CONTROLS, "angle")) + "press left\nrelease left\nframes 2\n" +
                          keepshot("rotate_one_frame.png") + click(ROTATE_BAR_CONTROLS, "done") + "frames 2\n" + bankswitch;
    runandsave(s);
    saved set(dir.file("out.spr"));
    ASSERT_EQ(set.status, 0);
    ASSERT_EQ(set.w(0), 64);
    ASSERT_EQ(set.h(0), 64);
    // Turned clockwise: the bar stands upright with its left end on top.
    int top5 = 99, bottom7 = -1, cols = 0;
    for (int x = 0; x < 64; x++) {
        bool any = false;
        for (int y = 0; y < 64; y++) {
            const uint8_t c = set.at(0, x, y);
            any |= c != 0;
            if (c == 5 && y < top5) top5 = y;
            if (c == 7 && y > bottom7) bottom7 = y;
        }
        cols += any;
    }
    EXPECT_LE(cols, 7);
    EXPECT_GT(bottom7 - top5, 15);
}

TEST_F(TransformRun, OneFrameQuitLeavesTheSlotAlone) {
    // Four coloured quarters with a notch, turned by holding the right
    // button on "+" for a while, then QUIT.
    sprite s{40, 30, bytes(1200)};
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) {
            const uint8_t q[4] = {4, 2, 14, 9};
            s.pixels[size_t(y * 40 + x)] = (x > 32 && y < 6) ? 0 : q[(x >= 20) + 2 * (y >= 15)];
        }
    zep_test_write(dir.file("in.spr"), spritefile(pal, {{0, s}}));
    const std::string shot = std::string(ZEP_BUILD_DIR) + "/shots/rotate_turned.png";
    std::filesystem::remove(shot);
    runandsave(load("in.spr") + fetch + bankswitch + tool(TOOL_ROTATE) + click(ROTATE_CONTROLS, "one frame") + "frames 2\n" +
               hold(hitof(ROTATE_BAR_CONTROLS, "+"), "right", 40) + keepshot("rotate_turned.png") +
               click(ROTATE_BAR_CONTROLS, "quit") + "frames 2\n" + bankswitch);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(zep_test_read(dir.file("out.spr")), spritefile(pal, {{0, s}}));
}

TEST_F(TransformRun, CopySpritesRefusesAnOverlapAndCopiesARun) {
    set in;
    for (int n = 0; n < 3; n++) in.push_back({n, sprite{2, 1, {uint8_t(n + 1), uint8_t(n + 11)}}});
    zep_test_write(dir.file("in.spr"), spritefile(pal, in));
    // With the first settings (0 to 0 onto 0) Copy is refused; then the
    // source end goes to 2 and the destination to 10.
    const std::string copy = click(COPY_CONTROLS, "copy");
    std::string s = load("in.spr") + bankswitch + tool(TOOL_COPY) + copy + tool(TOOL_COPY) +
                    click(COPY_CONTROLS, "last +") + click(COPY_CONTROLS, "last +");
    for (int i = 0; i < 10; i++) s += click(COPY_CONTROLS, "destination +");
    s += "frames 2\n" + keepshot("copy_sprites.png") + copy + tool(TOOL_QUARTER_TURN) + bankswitch;
    runandsave(s);
    set out = in;
    for (int n = 0; n < 3; n++) out.push_back({10 + n, in[size_t(n)].second});
    EXPECT_EQ(zep_test_read(dir.file("out.spr")), spritefile(pal, out));
}

}  // namespace
