// Online help and the cursor designer driven through the editor's screen:
// help leaves the edit area alone, a topic page and the index as shots; the
// cursor source written from two sprites of a loaded set.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/editor_script.h"

namespace {

using namespace edscript;

std::string keepshot(const std::string& name) {
    std::filesystem::create_directories(std::string(ZEP_BUILD_DIR) + "/shots");
    return "shot " + std::string(ZEP_BUILD_DIR) + "/shots/" + name + "\n";
}

const std::string bank = tool(TOOL_BANK);

class HelpCursorRun : public editor_dir_test {
protected:
    zep_run_result run(const std::string& script) { return zep_test_run_editor(dir.path, script, false); }
    std::string text(const std::string& name) {
        auto b = zep_test_read(dir.file(name));
        return std::string(b.begin(), b.end());
    }
};

TEST_F(HelpCursorRun, HelpShowsPagesAndLeavesTheEditAreaAlone) {
    // With the pencil current: a topic from a tool button, the index, the
    // grid's own topic, and a right click on the grid that only ends help.
    const std::string s = colour(5) + colour(9, "right") + help + tool(TOOL_PENCIL) + "frames 2\n" + keepshot("help_topic.png") + "key x\nframes 3\n" +
                          help + help + "frames 2\n" + keepshot("help_index.png") + "click 60 100 right\nframes 2\n" + help +
                          cell(10, 10) + "frames 2\n" + keepshot("help_grid_topic.png") + "key x\nframes 3\n" + help +
                          
                          // Still held when help has ended, and moved.
                          "move " + cellat(10, 10) + "\npress right\nframes 2\nmove " + std::to_string(cellx(10) + 1) + " " + std::to_string(celly(10) + 1) +
                          "\nframes 2\nrelease right\nframes 3\n" + store + save("out.spr") + quit;
    auto r = run(s);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(zep_test_read(dir.file("out.spr")), spritefile(pal, {{0, {64, 64, bytes(64 * 64, 0)}}}));
}

// Escape leaves help wherever it is pressed: while choosing what to ask
// about, in the index, and in a topic (not just its page).
TEST_F(HelpCursorRun, EscapeLeavesHelp) {
    for (const std::string& where : {help + "frames 2\n", help + help + "frames 2\n",
                                     help + tool(TOOL_PENCIL) + "frames 2\n"}) {
        auto r = run(where + "key esc\nframes 3\n" + cell(6, 6) + store + save("out.spr") + quit);
        ASSERT_EQ(r.status, 0) << where << r.errors;
        bytes pixels(64 * 64, 0);
        pixels[6 * 64 + 6] = 1;
        EXPECT_EQ(zep_test_read(dir.file("out.spr")), spritefile(pal, {{0, {64, 64, pixels}}})) << where;
    }
}

TEST_F(HelpCursorRun, TheCursorSourceOfTwoSpritesOfColourOne) {
    const sprite one{16, 16, bytes(256, 1)};
    zep_test_write(dir.file("in.spr"), spritefile(pal, {{0, one}, {1, one}}));
    auto r = run(load("in.spr") + bank + tool(TOOL_CURSOR) + "frames 2\n" + keepshot("cursor_panel.png") + "type s\nframes 2\n" +
                 "type cursor.c\nkey enter\nframes 2\n" + bank + quit);
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string zeros = "        0,0,0,0,0,0,0,0,\n";
    const std::string ones = "65535,65535,65535,65535,65535,65535,65535,65535";
    EXPECT_EQ(text("cursor.c"),
              "unsigned cursor1[32] = {\n" + zeros + zeros + "        " + ones + ",\n        " + ones + "};");
}

TEST_F(HelpCursorRun, TheCursorDesignerRefusesSpritesOfAnotherSize) {
    const sprite small{8, 8, bytes(64, 1)}, one{16, 16, bytes(256, 1)};
    zep_test_write(dir.file("in.spr"), spritefile(pal, {{0, one}, {1, small}}));
    // The shot is taken at the first poll after the release: the wait for
    // the buttons while the message shows.  The S typed afterwards reaches
    // the main screen, where it chooses the spray (showing its bank), not
    // the panel's save.
    auto r = run(load("in.spr") + bank + "move " + std::to_string(midx(toolhit(1, 1).r)) + " " + std::to_string(midy(toolhit(1, 1).r)) + "\npress left\nframes 2\nrelease left\n" + keepshot("cursor_not16.png") +
                 "wait 2500\ntype s\nframes 2\n" + quit);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_FALSE(std::filesystem::exists(dir.file("cursor.c")));
}

}  // namespace
