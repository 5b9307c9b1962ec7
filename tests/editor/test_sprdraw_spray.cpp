// The spray options dialog: limits, repeating with the right button, clicks
// that hit nothing, and the screen put back.
#include "editor/sprspray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/sprdraw.h"
#include "tests/e2e/editor_script.h"
#include "tests/editor/editor_fixture.h"

namespace {

std::string click(int x, int y, const char* b = "left") {
    return "click " + std::to_string(x) + " " + std::to_string(y) + " " + b + "\n";
}
std::string press(const char* name) { return edscript::click(SPRAY_CONTROLS, name); }
const std::string sizeminus = press("size -"), sizeplus = press("size +"), delayminus = press("delay -"),
                  delayplus = press("delay +"), ok = press("ok");

class Spray : public EditorTest {
protected:
    void TearDown() override {
        spraysize = 6;
        spraydelay = 0;
        EditorTest::TearDown();
    }
    static void dialog(const std::string& script) {
        zep_test_headless(script + ok);
        minit();
        mon();
        setspray();
    }
};

TEST_F(Spray, ValuesStopAtTheirLimitsAndTheScreenComesBack) {
    struct limitcase {
        int16_t size, delay;
        std::string clicks;
        int16_t wantsize, wantdelay;
    } const cases[] = {
        {3, 1, sizeminus + sizeminus + delayminus + delayminus, 2, 0},
        {63, 63, sizeplus + sizeplus + delayplus + delayplus, 64, 64},
        {6, 0, sizeplus + delayplus + delayplus + sizeminus + sizeminus, 5, 2},
        // Inside the panel but on no button.
        {6, 0, click(100, 70) + click(200, 140) + click(160, 110) + click(160, 100, "right"), 6, 0},
    };
    for (const limitcase& c : cases) {
        const std::vector<uint8_t> before(zep_screen, zep_screen + 64000);
        spraysize = c.size;
        spraydelay = c.delay;
        dialog(c.clicks);
        EXPECT_EQ(spraysize, c.wantsize) << c.clicks;
        EXPECT_EQ(spraydelay, c.wantdelay) << c.clicks;
        EXPECT_EQ(std::vector<uint8_t>(zep_screen, zep_screen + 64000), before);
    }
}

TEST_F(Spray, HoldingTheRightButtonKeepsStepping) {
    spraysize = 6;
    const std::string onplus = edscript::moveto(edscript::hitof(SPRAY_CONTROLS, "size +"));
    dialog(onplus + "press right\nwait 1000\nrelease right\nframes 1\n");
    // A step takes the 50 ms pause and a few display frames.
    EXPECT_GE(spraysize, 6 + 5);
    EXPECT_LE(spraysize, 6 + 20);
    spraysize = 6;
    dialog(onplus + "press right\nwait 10000\nrelease right\nframes 1\n");
    EXPECT_EQ(spraysize, 64);
}

}  // namespace
