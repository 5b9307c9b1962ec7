#include <gtest/gtest.h>

#include "host/headless/headless.h"
#include "tests/support/shots.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/wscreen.h"

namespace {

TEST(Mouse, StartsAtCentreOfTheModeSet) {
    ZEP_SYS = {};
    minit();
    EXPECT_EQ(mouse.x, 0);
    EXPECT_EQ(mouse.y, 0);
    vga256();
    EXPECT_GT(minit(), 0);
    EXPECT_EQ(mouse.x, 160);
    EXPECT_EQ(mouse.y, 100);
    EXPECT_EQ(mouse.but, 0);
    EXPECT_EQ(mouse_visibility(), -1);  // hidden until shown
}

TEST(Mouse, VisibilityCounterNests) {
    vga256();
    minit();
    mon();
    EXPECT_EQ(mouse_visibility(), 0);
    moff();
    moff();
    mon();
    EXPECT_LT(mouse_visibility(), 0);
    mon();
    EXPECT_EQ(mouse_visibility(), 0);
    mon();
    EXPECT_EQ(mouse_visibility(), 0);
    moff();
    EXPECT_LT(mouse_visibility(), 0);
}

TEST(Mouse, HostEventsAreClampedToBoundsAndWarpIsImmediate) {
    vga256();
    zep_test_headless("move 300 190\nmove 10 10\npress left\nrelease left\n");
    minit();
    msetbounds(50, 50, 254, 134);
    zep_poll();
    EXPECT_EQ(mouse.x, 254);
    EXPECT_EQ(mouse.y, 134);
    zep_poll();
    EXPECT_EQ(mouse.x, 50);
    EXPECT_EQ(mouse.y, 50);
    zep_poll();
    EXPECT_EQ(mouse.but, 1);
    noclick();  // returns only once the release has arrived
    EXPECT_EQ(mouse.but, 0);
    msetxy(10, 20);
    EXPECT_EQ(mouse.x, 10);
    EXPECT_EQ(mouse.y, 20);
    zep_test_headless_stop();
}

TEST(Keyboard, ExtendedKeysArriveAsZeroThenScanCode) {
    vga256();
    zep_test_headless("key a\nkey left\nkey enter\nkey f10\n");
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 75);
    EXPECT_EQ(getch(), 13);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 68);
    EXPECT_FALSE(zep_key_waiting());
    zep_test_headless_stop();
}

TEST(Machine, ToneThresholdAndDelayUseVirtualTime) {
    vga256();
    zep_test_headless("");
    size_t before = headless_log().tones.size();
    sound(18);
    EXPECT_EQ(headless_log().tones.size(), before);
    sound(19);
    nosound();
    ASSERT_EQ(headless_log().tones.size(), before + 2);
    EXPECT_EQ(headless_log().tones[before], 19);
    EXPECT_EQ(headless_log().tones[before + 1], 0);
    uint64_t t0 = zep_now_us();
    delay(2000);
    EXPECT_GE(zep_now_us() - t0, 2000000u);
    EXPECT_LT(zep_now_us() - t0, 2100000u);
    zep_test_headless_stop();
}

TEST(Video, DisplayCodes) {
    for (int code = 0; code < 256; code++)
        EXPECT_EQ(vgadetected_code(uint8_t(code)), (code == 0x08 || code == 0x0C) ? 1 : 0) << code;
}

}  // namespace
