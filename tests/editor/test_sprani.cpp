// The animation sequencer: the sequence files, the playback order and the
// panel's fields driven through a script.
#include "editor/sprani.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tests/editor/editor_fixture.h"
#include "tests/editor/test_sprhelp_frames.h"
#include "toolkit/device/machine.h"
#include "toolkit/formats/wsave.h"

namespace {

class Ani : public EditorTest {
protected:
    zep_temp_dir dir;
    void SetUp() override {
        EditorTest::SetUp();
        startup();
    }
    static void startup() {
        for (int i = 0; i < ANI_SLOTS; i++) ans[i] = -1, ad[i] = 0;
    }
    std::string text(const std::string& name) {
        auto b = zep_test_read(dir.file(name));
        return std::string(b.begin(), b.end());
    }
    void write(const std::string& name, const std::string& t) {
        zep_test_write(dir.file(name), std::vector<unsigned char>(t.begin(), t.end()));
    }
    // The panel with the mouse taking the script's events.
    void panel(const std::string& script) {
        start(script + "frames 5\n");
        minit();
        mon();
        anspr();
    }
};

TEST_F(Ani, TheStartSequenceIsSavedAs81LinesOfMinusOneAndZero) {
    ASSERT_EQ(anisave(dir.file("start.ani").c_str()), 1);
    std::string expected;
    for (int i = 0; i < 81; i++) expected += "-1 0\n";
    EXPECT_EQ(text("start.ani"), expected);
}

TEST_F(Ani, SavedValuesComeBackFromTheFile) {
    ans[0] = 12, ad[0] = 3, ans[1] = 2000, ad[1] = 2000, ans[80] = 0, ad[80] = 7;
    ASSERT_EQ(anisave(dir.file("a.ani").c_str()), 1);
    std::string t = text("a.ani");
    EXPECT_EQ(t.substr(0, 20), "12 3\n2000 2000\n-1 0\n");
    EXPECT_EQ(t.substr(t.size() - 4), "0 7\n");
    startup();
    ASSERT_EQ(aniload(dir.file("a.ani").c_str()), 1);
    EXPECT_EQ(ans[0], 12);
    EXPECT_EQ(ad[1], 2000);
    EXPECT_EQ(ans[80], 0);
    EXPECT_EQ(ad[80], 7);
    EXPECT_EQ(ans[40], -1);
}

TEST_F(Ani, ReadingTakesEveryNumberFormAndKeepsValuesInTheirRanges) {
    struct row {
        const char* file;
        std::vector<std::pair<int16_t, int16_t>> slots;  // slots 0, 1, ... after loading
    } const cases[] = {
        {"12 3\n0x10 010\n0X1f -5\n", {{12, 3}, {16, 8}, {31, 0}}},
        // Outside the panel's ranges: clamped, also past 16 bits.
        {"-7 2001\n99999 -1\n-1 70000\n", {{-1, 2000}, {2000, 0}, {-1, 2000}}},
        // Any white space separates; lines need not match the slots.
        {"  4\n\n 5   6 7\r\n8\n", {{4, 5}, {6, 7}, {-1, 0}}},
        // The first thing that is no number ends the reading.
        {"1 2\n3 x\n5 6\n", {{1, 2}, {-1, 0}, {-1, 0}}},
        {"", {{-1, 0}}},
    };
    for (const row& c : cases) {
        startup();
        ans[2] = -1;
        write("in.ani", c.file);
        ASSERT_EQ(aniload(dir.file("in.ani").c_str()), 1) << c.file;
        for (size_t i = 0; i < c.slots.size(); i++) {
            EXPECT_EQ(ans[i], c.slots[i].first) << c.file << " slot " << i;
            EXPECT_EQ(ad[i], c.slots[i].second) << c.file << " slot " << i;
        }
    }
}

TEST_F(Ani, AShortFileLeavesTheLaterSlotsAndAMissingOneLeavesAll) {
    for (int i = 0; i < ANI_SLOTS; i++) ans[i] = int16_t(100 + i), ad[i] = int16_t(i);
    write("short.ani", "1 1\n2 2\n3");
    ASSERT_EQ(aniload(dir.file("short.ani").c_str()), 1);
    EXPECT_EQ(ans[1], 2);
    EXPECT_EQ(ans[2], 102);
    EXPECT_EQ(ad[2], 2);
    EXPECT_EQ(aniload(dir.file("none.ani").c_str()), 0);
    EXPECT_EQ(ans[0], 1);
    EXPECT_EQ(ans[80], 180);
}

TEST_F(Ani, AFailedWriteIsReportedAndKeepsTheOldFile) {
    write("keep.ani", "5 5\n");
    zep_savefile_fail_write = 1;
    EXPECT_EQ(anisave(dir.file("keep.ani").c_str()), 0);
    zep_savefile_fail_write = 0;
    EXPECT_EQ(text("keep.ani"), "5 5\n");
    EXPECT_EQ(anisave((dir.file("no/such/dir.ani")).c_str()), 0);
}

// The sprites that playback shows in turn from slot 0; -1 for a poll that
// shows nothing.
std::vector<int> playback(int polls) {
    std::vector<int> shown;
    int16_t slot = 0;
    for (int i = 0; i < polls; i++) shown.push_back(anistep(&slot));
    return shown;
}

TEST_F(Ani, PlaybackCyclesUntilTheFirstEndMark) {
    EXPECT_EQ(playback(4), (std::vector<int>{-1, -1, -1, -1})) << "the start sequence shows nothing";
    ans[1] = 5, ans[2] = 6, ans[3] = 7;
    EXPECT_EQ(playback(9), (std::vector<int>{-1, 5, 6, 7, -1, 5, 6, 7, -1}));
    // Slot 0 is shown once, before slot 1.
    ans[0] = 12;
    EXPECT_EQ(playback(6), (std::vector<int>{12, 5, 6, 7, -1, 5}));
}

TEST_F(Ani, AfterClearAllPlaybackRunsThroughEightyFrames) {
    for (int i = 1; i <= 80; i++) ans[i] = 0;
    std::vector<int> shown = playback(83);
    EXPECT_EQ(shown[0], -1);
    for (int i = 1; i <= 80; i++) EXPECT_EQ(shown[size_t(i)], 0) << i;
    // Past slot 80 it starts again at slot 1.
    EXPECT_EQ(shown[81], -1);
    EXPECT_EQ(shown[82], 0);
}

// Panel controls: the arrows of field k at y 20, 30, 40.
std::string arrow(bool up, int k, const char* button = "left") {
    return "click " + std::to_string(up ? 109 : 74) + " " + std::to_string(10 + 10 * k) + " " + button + "\n";
}
const std::string nextbutton = "click 122 28\n";
const std::string exitbutton = "click 116 117\n";

TEST_F(Ani, FieldsStopAtTheirLimits) {
    // Slot below 1, sprite below -1 and delay below 0 stay put.
    panel(arrow(false, 1) + arrow(false, 2) + arrow(false, 3) + exitbutton);
    EXPECT_EQ(ans[1], -1);
    EXPECT_EQ(ad[1], 0);
    // Sprite 0 decreases to -1; 2000 does not increase.
    ans[1] = 0;
    ans[2] = 2000;
    panel(arrow(false, 2) + arrow(true, 1) + arrow(true, 2) + exitbutton);
    EXPECT_EQ(ans[1], -1);
    EXPECT_EQ(ans[2], 2000);
    // Slot 80 does not increase.
    ans[80] = 3;
    std::string up;
    for (int i = 0; i < 81; i++) up += arrow(true, 1);
    panel(up + arrow(true, 2) + exitbutton);
    EXPECT_EQ(ans[80], 4);
}

TEST_F(Ani, LeftStepsOnceRightRepeatsBothStepByTen) {
    panel(arrow(true, 3) + arrow(true, 3) +                                    // left: 2
          "move 109 40\npress right\nframes 6\nrelease right\nframes 2\n" +   // right: more
          exitbutton);
    EXPECT_GT(ad[1], 3);
    const int16_t held = ad[1];
    // The right button first: it steps by one until the left joins it.
    panel("move 109 40\npress right\npress left\nframes 1\nrelease all\nframes 2\n" + exitbutton);
    EXPECT_GE(ad[1], held + 10);
    EXPECT_LE((ad[1] - held) % 10, 1);
}

TEST_F(Ani, NextSlotTakesTheFollowingSpriteAndTheDelay) {
    ans[1] = 4;
    ad[1] = 9;
    panel(nextbutton + nextbutton + exitbutton);
    EXPECT_EQ(ans[2], 5);
    EXPECT_EQ(ad[2], 9);
    EXPECT_EQ(ans[3], 6);
    EXPECT_EQ(ad[3], 9);
    EXPECT_EQ(ans[4], -1);
}

TEST_F(Ani, ClearAllAsksAndKeepsSlotZero) {
    ans[0] = 12;
    ans[5] = 7;
    ad[5] = 4;
    panel("click 60 6\nclick 220 104\n" + exitbutton);  // cancelled
    EXPECT_EQ(ans[5], 7);
    panel("click 60 6\nclick 100 104\n" + exitbutton);
    for (int i = 1; i <= 80; i++) {
        EXPECT_EQ(ans[i], 0) << i;
        EXPECT_EQ(ad[i], 0) << i;
    }
    EXPECT_EQ(ans[0], 12);
}

TEST_F(Ani, PlaybackRunsWhileHeldAndThenShowsTheSlotsSpriteAgain) {
    start();
    std::string spare;
    for (int i = 0; i < 5; i++) spare += "move 60 60\n";
    // A key pressed during the playback marks a frame to look at.
    ASSERT_TRUE(shown_frames::start("move 50 117\nframes 2\npress left\nframes 3\nkey x\nframes 3\nrelease left\n"
                                    "frames 2\nmove 116 117\nframes 2\npress left\nframes 2\nrelease left\n" + spare));
    vga256();
    wnormscreen();
    drawscreen();
    minit();
    mon();
    for (int n : {3, 4}) {
        sprites[n] = wallocblock(4, 4);
        std::fill(wblockpixels(sprites[n]), wblockpixels(sprites[n]) + 16, uint8_t(6 + n));
    }
    ans[1] = 3, ans[2] = 4;
    anspr();
    const auto& seen = shown_frames::seen;
    ASSERT_EQ(seen.size(), 3u);
    auto at = [](const shown_frames::frame& f, int x, int y) { return f[size_t(y * 320 + x)]; };
    EXPECT_EQ(at(seen[0], 35, 60), 9) << "slot 1's sprite before the playback";
    EXPECT_EQ(at(seen[0], 20, 115), 254);
    EXPECT_EQ(at(seen[1], 20, 115), 0) << "the Animate button is cleared while playing";
    EXPECT_EQ(at(seen[2], 35, 60), 9) << "slot 1's sprite after the playback";
    EXPECT_EQ(at(seen[2], 20, 115), 254);
    while (kbhit()) getch();
}

TEST_F(Ani, ThePanelLeavesThePointerFreeAndShown) {
    panel(exitbutton);
    EXPECT_EQ(mouse_visibility(), 0);
    mouse_host_event(0, 319, 199);
    EXPECT_EQ(mouse.x, 319);
    EXPECT_EQ(mouse.y, 199);
    // The grid is drawn again where the panel was.
    EXPECT_EQ(pixel(1, 1), 1);
    EXPECT_EQ(pixel(60, 6), 0);
}

}  // namespace
