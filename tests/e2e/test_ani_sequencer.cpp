// The animation sequencer driven through the editor's screen: sequence
// files written and read by the two file buttons, the panel's fields and
// Clear All, and shots of the panel and of a playback.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/editor_script.h"

namespace {

using namespace edscript;

std::string keepshot(const std::string& name) {
    std::filesystem::create_directories(std::string(ZEP_BUILD_DIR) + "/shots");
    return "shot " + std::string(ZEP_BUILD_DIR) + "/shots/" + name + "\n";
}

// Tool 29 shows bank 1 and, clicked again as tool 59, bank 0.
const std::string bank = tool(TOOL_BANK);
const std::string loadani = tool(TOOL_ANI_LOAD), saveani = tool(TOOL_ANI_SAVE), sequencer = tool(TOOL_ANIMATE);
// The panel: field k's arrows (1 slot, 2 sprite, 3 delay), the next-slot
// button, the exit icon and Clear All.
std::string arrow(bool up, int k) {
    const char* names[3][2] = {{"slot -", "slot +"}, {"sprite -", "sprite +"}, {"delay -", "delay +"}};
    return click(ANI_CONTROLS, names[k - 1][up]);
}
const std::string nextslotbutton = click(ANI_CONTROLS, "next slot"), leave = click(ANI_CONTROLS, "exit"),
                  clearall = click(ANI_CONTROLS, "clear all");

std::string lines(const std::vector<std::pair<int, int>>& first) {
    std::string s;
    for (int i = 0; i < 81; i++) {
        auto v = i < int(first.size()) ? first[size_t(i)] : std::pair<int, int>{-1, 0};
        s += std::to_string(v.first) + " " + std::to_string(v.second) + "\n";
    }
    return s;
}

class AniRun : public editor_dir_test {
protected:
    // Runs the script in bank 1, saves the sequence as out.ani and quits.
    std::string runandsave(const std::string& script, const std::string& before = "") {
        auto r = zep_test_run_editor(dir.path, before + bank + script + saveani + "type out.ani\nkey enter\n" + bank + quit, false);
        EXPECT_EQ(r.status, 0) << r.errors;
        auto b = zep_test_read(dir.file("out.ani"));
        return std::string(b.begin(), b.end());
    }
    void write(const std::string& name, const std::string& text) {
        zep_test_write(dir.file(name), bytes(text.begin(), text.end()));
    }
};

TEST_F(AniRun, TheSequenceSavedRightAfterStartUpIs81LinesOfMinusOneAndZero) {
    std::string expected;
    for (int i = 0; i < 81; i++) expected += "-1 0\n";
    EXPECT_EQ(runandsave(""), expected);
}

TEST_F(AniRun, ALoadedSequenceIsEditedOnThePanelAndSavedAgain) {
    // Three sprites to show: stripes of colours 40, 60, 80.
    set s;
    for (int n : {5, 6, 7}) {
        sprite sp{24, 30, bytes(24 * 30, 0)};
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 24; x++)
                if ((x + y) % (n - 3) == 0) sp.pixels[size_t(y * 24 + x)] = uint8_t(20 * n - 60);
        s.push_back({n, sp});
    }
    zep_test_write(dir.file("set.spr"), spritefile(pal, s));
    write("in.ani", "12 3\n5 0\n6 0\n7 0\n");
    const std::string panel = loadani + "type in.ani\nkey enter\n" + sequencer + "frames 2\n" + arrow(true, 2) + "frames 2\n" +
                              keepshot("ani_panel.png") + moveto(hitof(ANI_CONTROLS, "animate")) + "press left\nframes 4\n" + keepshot("ani_playing.png") +
                              "release left\nframes 2\n" + nextslotbutton + arrow(true, 3) + arrow(true, 3) + leave;
    EXPECT_EQ(runandsave(panel, load("set.spr")), lines({{12, 3}, {6, 0}, {7, 2}, {7, 0}}));
}

TEST_F(AniRun, ClearAllSetsEverySlotButSlotZeroToSpriteZero) {
    write("in.ani", "12 3\n5 9\n");
    std::vector<std::pair<int, int>> expected = {{12, 3}};
    for (int i = 1; i <= 80; i++) expected.push_back({0, 0});
    EXPECT_EQ(runandsave(loadani + "type in.ani\nkey enter\n" + sequencer + clearall + ok + leave), lines(expected));
}

TEST_F(AniRun, AFileThatCannotBeOpenedLeavesTheSequence) {
    write("in.ani", "4 4\n");
    EXPECT_EQ(runandsave(loadani + "type in.ani\nkey enter\n" + loadani + "type missing.ani\nkey enter\nwait 2500\n"),
              lines({{4, 4}}));
}

}  // namespace
