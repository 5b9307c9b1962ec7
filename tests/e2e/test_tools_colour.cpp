// The palette editor and the spray options through the real editor: a
// palette edit saved to a palette file, and spraying after a smaller size
// was chosen.  Both leave a screenshot in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/e2e/editor_script.h"

namespace {

using namespace edscript;

std::string shotfile(const std::string& name) {
    std::string d = std::string(ZEP_BUILD_DIR) + "/shots";
    std::filesystem::create_directories(d);
    return d + "/" + name;
}

class ColourRun : public editor_dir_test {
protected:
    zep_run_result run(const std::string& script) { return zep_test_run_editor(dir.path, script + quit, false); }
};

TEST_F(ColourRun, APaletteEditIsSavedByteForByte) {
    const int c = 40, r0 = pal[c * 3], g0 = pal[c * 3 + 1], b0 = pal[c * 3 + 2];
    ASSERT_GT(g0, 0);
    // The left button's colour becomes 40; the editor opens on it.
    std::string s = colour(c) + click(108, 150) + "frames 5\nshot " + shotfile("tools_palette_editor.png") + "\n";
    s += click(COLOUR_CONTROLS, "red +") + click(COLOUR_CONTROLS, "red +");
    s += click(COLOUR_CONTROLS, "green -");
    // The blue knob dragged to 10.
    const hitarea blueknob = knobat(COLOUR_CONTROLS[controlindex(COLOUR_CONTROLS, "blue knob")], b0).hit;
    s += moveto(blueknob) + "press left\nframes 2\n" + moveto(channeldrag(3).x1 + 10, midy(blueknob.r)) +
         "frames 2\nrelease left\nframes 2\n";
    // Copy 40 to 41, then Set 42 and step its red down once.
    s += click(COLOUR_CONTROLS, "copy") + colour(c) + colour(41) + click(COLOUR_CONTROLS, "set") + colour(42) +
         click(COLOUR_CONTROLS, "red -");
    s += "shot " + shotfile("tools_palette_edited.png") + "\n";
    s += click(COLOUR_CONTROLS, "save") + "type edit.pal\nkey enter\n" + click(COLOUR_CONTROLS, "exit");
    auto r = run(s);
    ASSERT_EQ(r.status, 0) << r.errors;

    bytes want = pal;
    const uint8_t edited[3] = {uint8_t(std::min(r0 + 2, 63)), uint8_t(g0 - 1), 10};
    for (int k = 0; k < 3; k++) want[size_t(c * 3 + k)] = want[size_t((c + 1) * 3 + k)] = edited[k];
    if (want[42 * 3] > 0) want[42 * 3]--;
    EXPECT_EQ(zep_test_read(dir.file("edit.pal")), want);
}

TEST_F(ColourRun, TheSprayOptionsChangeWhereTheDotsLand) {
    // A right click on the spray button opens the options; size 6 down to 2.
    std::string s = click(200, 32, "right") + "frames 5\nshot " + shotfile("tools_spray_options.png") + "\n";
    for (int i = 0; i < 6; i++) s += click(SPRAY_CONTROLS, "size -");  // stops at 2
    s += click(SPRAY_CONTROLS, "delay +");                               // delay 1
    s += click(SPRAY_CONTROLS, "ok");
    s += "move " + cellat(20, 20) + "\npress left\nframes 60\nrelease left\nframes 2\n" + store + save("out.spr");
    auto r = run(s);
    ASSERT_EQ(r.status, 0) << r.errors;
    const bytes f = zep_test_read(dir.file("out.spr"));
    ASSERT_EQ(f.size(), 785u + 6 + 4096);
    int dots = 0;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            if (f[size_t(791 + y * 64 + x)]) {
                dots++;
                EXPECT_TRUE((x == 19 || x == 20) && (y == 19 || y == 20)) << x << "," << y;
            }
    EXPECT_GE(dots, 3);
}

// Remapping the sprites to the editor's own palette moves no colour the set
// and that palette share: the interface's dark grey (255) drawn into a sprite
// finds its own shade again, the lowest entry that holds it, and never the
// transparent black of 0.  The same set remapped by zeptool agrees.
TEST_F(ColourRun, RemappingToTheEditorPaletteKeepsTheDarkGrey) {
    // The first entry of default.pal holding 255's colour.
    int same = 0;
    while (!std::equal(pal.begin() + same * 3, pal.begin() + same * 3 + 3, pal.begin() + 255 * 3)) same++;
    ASSERT_GT(same, 0) << "255 must not be black";
    const std::string dot = colour(255) + cell(4, 4) + store;
    const std::string remap = tool(TOOL_BANK) + tool(TOOL_REMAP) + "type default.pal\nkey enter\nframes 5\n" + tool(TOOL_BANK_BACK);
    auto r = run(dot + save("before.spr") + remap + save("after.spr"));
    ASSERT_EQ(r.status, 0) << r.errors;
    const size_t at = 791 + 4 * 64 + 4;  // slot 0, a 64x64 sprite, pixel (4, 4)
    const bytes before = zep_test_read(dir.file("before.spr")), after = zep_test_read(dir.file("after.spr"));
    ASSERT_GT(after.size(), at);
    EXPECT_EQ(before[at], 255) << "the dot as drawn";
    EXPECT_EQ(after[at], same) << "remapped in the editor";
    auto z = zep_test_run(dir.path, {zep_test_binary("zeptool"), "remap", "before.spr", "default.pal", "tool.spr"});
    ASSERT_EQ(z.status, 0) << z.errors;
    const bytes tool = zep_test_read(dir.file("tool.spr"));
    ASSERT_GT(tool.size(), at);
    EXPECT_EQ(tool[at], same) << "remapped by zeptool";
}

}  // namespace
