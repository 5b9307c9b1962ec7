// How fast the controls that repeat while a button is held step, and how
// fast the spray sprays, on the headless virtual clock: hiding and showing
// the pointer wait a retrace each, and the main loop polls the mouse and
// the keyboard once each per pass.  Each held control is compared with the
// same control clicked once per step: the screens must agree.
#include <gtest/gtest.h>

#include "tests/e2e/editor_script.h"

namespace {

using namespace edscript;

const std::string bank = tool(TOOL_BANK);
const std::string settle = "frames 3\n";


// The right button held on (x, y) for the given frames (0: pressed and let
// go within one frame), then a pause.
std::string held(int x, int y, int frames) {
    return moveto(x, y) + "press right\nframes " + std::to_string(frames ? frames : 1) + "\nrelease right\nframes 5\n";
}
std::string clicks(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += click(x, y) + "frames 2\n";
    return s + "frames 5\n";
}
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
}

// Two dots in the edit area, so that the rotation has a sprite to turn.
const std::string dots = cell(19, 19) + settle + cell(29, 29) + settle;
const std::string oneframe =
    dots + bank + settle + tool(TOOL_ROTATE) + settle + click(ROTATE_CONTROLS, "one frame") + settle;
const std::string palette_editor =
    click(PALETTE_EDIT_AREA) + settle + repeat(click(COLOUR_CONTROLS, "red -") + settle, 70);

// The steps held and clicked on panels.
const rect macro_plus = hitof(MACRO_CONTROLS, "+").r, spray_size_plus = hitof(SPRAY_CONTROLS, "size +").r;
const rect angle_plus = hitof(ROTATE_BAR_CONTROLS, "+").r, angle_field = hitof(ROTATE_BAR_CONTROLS, "angle").r;
// + then -: the bar's steps have been used once each.
const std::string stepped = click(ROTATE_BAR_CONTROLS, "+") + settle + click(ROTATE_BAR_CONTROLS, "-") + settle;

struct heldcase {
    const char* what;
    std::string setup;
    int x, y, frames;    // the right button held here this long
    int cx, cy, steps;   // gives the screen of this many left clicks here
};

class Pacing : public editor_dir_test {
protected:
    // The screen at the end of the script.
    bytes screen(const std::string& script, const std::string& name) {
        const std::string shot = dir.file(name);
        zep_test_run_editor(dir.path, "frames 5\n" + script + "shot " + shot + "\n", false);
        return zep_test_read(shot);
    }
};

TEST_F(Pacing, HeldControlsStepAtTheirOldRate) {
    const hitarea spriteplus = hitof(ANI_CONTROLS, "sprite +"), firstplus = hitof(COPY_CONTROLS, "first +"),
                  redplus = hitof(COLOUR_CONTROLS, "red +");
    const heldcase cases[] = {
        {"next slot, 70 frames", "", midx(NEXT_AREA.r), midy(NEXT_AREA.r), 70, midx(NEXT_AREA.r), midy(NEXT_AREA.r), 9},
        {"next slot, 7 frames", "", midx(NEXT_AREA.r), midy(NEXT_AREA.r), 7, midx(NEXT_AREA.r), midy(NEXT_AREA.r), 1},
        {"next slot, one right click", "", midx(NEXT_AREA.r), midy(NEXT_AREA.r), 0, midx(NEXT_AREA.r),
         midy(NEXT_AREA.r), 1},
        {"scroll right, 20 frames", cell(10, 10) + settle, midx(SCROLL_RIGHT_AREA.r), midy(SCROLL_RIGHT_AREA.r), 20,
         midx(SCROLL_RIGHT_AREA.r), midy(SCROLL_RIGHT_AREA.r), 5},
        {"sequencer sprite +, 70 frames", bank + settle + tool(TOOL_ANIMATE) + settle, midx(spriteplus.r),
         midy(spriteplus.r), 70, midx(spriteplus.r), midy(spriteplus.r), 15},
        {"copy sprites source +, 70 frames",
         bank + settle + tool(TOOL_COPY) + settle + repeat(click(COPY_CONTROLS, "last +") + settle, 120),
         midx(firstplus.r), midy(firstplus.r), 70, midx(firstplus.r), midy(firstplus.r), 25},
        {"macro repeat +, 70 frames", bank + settle + tool(TOOL_MACRO_PLAY, "right") + settle, midx(macro_plus),
         midy(macro_plus), 70, midx(macro_plus), midy(macro_plus), 25},
        {"one frame angle +, 70 frames", oneframe, midx(angle_plus), midy(angle_plus), 70, midx(angle_plus),
         midy(angle_plus), 38},
        // The snap turns to the next quarter on every poll; the angle is
        // shown as the + button would have stepped it.
        {"angle snap, 2 frames", oneframe + stepped, midx(angle_field), midy(angle_field), 2, midx(angle_plus),
         midy(angle_plus), 180},
        {"angle snap, 7 frames", oneframe + stepped, midx(angle_field), midy(angle_field), 7, midx(angle_plus),
         midy(angle_plus), 270},
        {"angle snap, 14 frames", oneframe + stepped, midx(angle_field), midy(angle_field), 14, midx(angle_plus),
         midy(angle_plus), 90},
        {"palette editor red +, 35 frames", palette_editor, midx(redplus.r), midy(redplus.r), 35, midx(redplus.r),
         midy(redplus.r), 9},
        {"palette editor red +, 70 frames", palette_editor, midx(redplus.r), midy(redplus.r), 70, midx(redplus.r),
         midy(redplus.r), 16},
        {"palette editor red +, 105 frames", palette_editor, midx(redplus.r), midy(redplus.r), 105, midx(redplus.r),
         midy(redplus.r), 25},
        {"spray options size +, 35 frames", tool(TOOL_SPRAY, "right") + settle, midx(spray_size_plus),
         midy(spray_size_plus), 35, midx(spray_size_plus), midy(spray_size_plus), 6},
    };
    for (const heldcase& c : cases) {
        const bytes want = screen(c.setup + clicks(c.cx, c.cy, c.steps), "clicked.png");
        const bytes got = screen(c.setup + held(c.x, c.y, c.frames), "held.png");
        ASSERT_FALSE(want.empty()) << c.what;
        EXPECT_TRUE(got == want) << c.what << ": held, the control should have stepped as " << c.steps << " clicks";
    }
}

TEST_F(Pacing, TheSprayKeepsItsRate) {
    // 700 frames of spray at the largest size, stored and saved: the dots
    // (some on top of others) that the old pacing sprayed.
    const std::string widest = tool(TOOL_SPRAY, "right") + settle +
                               held(midx(spray_size_plus), midy(spray_size_plus), 400) +
                               click(SPRAY_CONTROLS, "ok") + settle;
    const std::string spray = tool(TOOL_SPRAY) + settle + moveto(66, 66) + "press left\nframes 700\nrelease left\nframes 5\n";
    auto r = zep_test_run_editor(dir.path, "frames 5\n" + widest + spray + store + save("out.spr") + quit, false);
    ASSERT_EQ(r.status, 0) << r.errors;
    const bytes out = zep_test_read(dir.file("out.spr"));
    // Header, palette, last slot, then slot 0: used flag, width, height, pixels.
    const size_t pixels = 2 + 13 + 768 + 2 + 6;
    ASSERT_EQ(out.size(), pixels + 64 * 64);
    int painted = 0;
    for (size_t i = pixels; i < out.size(); i++) painted += out[i] != 0;
    EXPECT_EQ(painted, 115) << "the dots of 700 frames of spray";
}

}  // namespace
