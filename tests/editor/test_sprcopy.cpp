#include <cstring>
#include <string>
#include <vector>

#include "editor/sprcopy.h"
#include "editor/sprlayout.h"
#include "editor/sprsetup.h"
#include "host/headless/headless.h"
#include "tests/editor/editor_fixture.h"
#include "toolkit/device/mouse.h"

namespace {

class Copy : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        copyfrom = copyend = copyto = 0;
        set_sound = 1;
    }
    // A fresh editor whose pointer follows the script.
    void withclicks(const std::string& script) {
        start("release all\n" + script + "frames 3\n");
        minit();
        msetbounds(0, 0, 319, 199);
    }
    // Slot i holds a 3x2 block tagged with i.
    static void fill(int from, int to) {
        for (int i = from; i <= to; i++) {
            sprites[i] = wallocblock(3, 2);
            memset(sprites[i] + 4, i % 250 + 1, 6);
        }
    }
    static int tag(int slot) { return sprites[slot] ? sprites[slot][4] : 0; }
    // The middle of the dialog's control of that name, as a script's "X Y".
    static std::string at(const char* name) {
        const int i = controlindex(COPY_CONTROLS, name);
        EXPECT_GE(i, 0) << "no control named " << name;
        const rect r = COPY_CONTROLS[i < 0 ? 0 : i].hit.r;
        return std::to_string(midx(r)) + " " + std::to_string(midy(r));
    }
    static std::string click(const char* name) { return "click " + at(name) + "\n"; }
    static std::vector<int> tonessince(size_t n) {
        return std::vector<int>(headless_log().tones.begin() + long(n), headless_log().tones.end());
    }
};

TEST_F(Copy, OverlappingRunsAreRefusedWithTheLowBeep) {
    const struct { int16_t from, end, to; bool copies; } cases[] = {
        {0, 0, 0, false},  {10, 19, 20, true}, {10, 19, 15, false},
        {10, 19, 0, true}, {10, 19, 1, false}, {10, 19, 19, false},
    };
    for (auto& c : cases) {
        wfreesprites(sprites, 0, SPR_LASTSLOT);
        fill(c.from, c.end);
        copyfrom = c.from, copyend = c.end, copyto = c.to;
        const size_t tones = headless_log().tones.size();
        EXPECT_EQ(docopy(), c.copies ? 1 : 0) << c.from << "-" << c.end << " to " << c.to;
        const std::vector<int> beep = c.copies ? std::vector<int>() : std::vector<int>({200, 0});
        EXPECT_EQ(tonessince(tones), beep);
        for (int k = c.from; k <= c.end; k++) EXPECT_EQ(tag(k), k % 250 + 1);  // sources unchanged
        const int d = c.to, n = c.end - c.from + 1;
        if (c.copies) {
            for (int i = 0; i < n; i++) {
                EXPECT_EQ(tag(d + i), (c.from + i) % 250 + 1) << "slot " << d + i;
                EXPECT_NE(sprites[d + i], sprites[c.from + i]);
            }
        } else if (d + n - 1 < c.from || d > c.end) {
            EXPECT_EQ(sprites[d], nullptr);
        }
    }
}

TEST_F(Copy, ACopyIsIndependentAndEmptySourcesEmptyTheirDestinations) {
    fill(0, 0);
    fill(2, 2);
    fill(10, 12);
    copyfrom = 0, copyend = 2, copyto = 10;
    ASSERT_EQ(docopy(), 1);
    EXPECT_EQ(tag(10), 1);
    EXPECT_EQ(sprites[11], nullptr);  // slot 1 was empty
    EXPECT_EQ(tag(12), 3);
    EXPECT_EQ(wgetblockwidth(sprites[12]), 3);
    EXPECT_EQ(wgetblockheight(sprites[12]), 2);
    sprites[10][5] = 99;
    EXPECT_EQ(sprites[0][5], 1);
}

TEST_F(Copy, TheDialogSetsTheRunsAndCopies) {
    // End plus twice (0-2), start plus once (1-2), destination minus at 0
    // gives 1, plus four times gives 5; Copy.
    std::string s;
    for (int i = 0; i < 2; i++) s += click("last +");
    s += click("first +") + click("destination -");
    for (int i = 0; i < 4; i++) s += click("destination +");
    withclicks(s + click("copy"));
    fill(1, 2);
    fill(7, 7);
    copysprites();
    EXPECT_EQ(copyfrom, 1);
    EXPECT_EQ(copyend, 2);
    EXPECT_EQ(copyto, 5);
    EXPECT_EQ(tag(5), 2);
    EXPECT_EQ(tag(6), 3);
    EXPECT_EQ(tag(7), 8);
    EXPECT_LT(mouse_visibility(), 0);  // returns with the cursor hidden
}

TEST_F(Copy, TheDestinationEndNeverPassesTheLastSlot) {
    // Source 0-1000 from destination 999: plus twice stops at 1000, and the
    // source end cannot grow; start minus at 0 stays; Abort copies nothing.
    withclicks(click("destination +") + click("destination +") + click("last +") + click("first -") + click("abort"));
    copyend = 1000, copyto = 999;
    fill(0, 0);
    copysprites();
    EXPECT_EQ(copyto, 1000);
    EXPECT_EQ(copyend, 1000);
    EXPECT_EQ(copyfrom, 0);
    EXPECT_EQ(sprites[1000], nullptr);
}

TEST_F(Copy, TheRightButtonRepeatsOnEveryPass) {
    // Held for 30 frames the end counts up on every pass, not once.
    withclicks("move " + at("last +") + "\npress right\nframes 30\nrelease right\nframes 2\n" + click("abort"));
    copysprites();
    EXPECT_GT(copyend, 5);
    EXPECT_EQ(copyfrom, 0);
    EXPECT_EQ(copyto, 0);
}

}  // namespace
