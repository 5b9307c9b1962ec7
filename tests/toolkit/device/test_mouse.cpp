#include <gtest/gtest.h>

#include <vector>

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

// A tap: the press and its release both arrive before the program looks.
// The press must still be read once; the release and what follows it come
// after that read, in their order.
TEST(Mouse, APressIsReadBeforeItsReleaseHoweverQuicklyItFollows) {
    struct tap_case {
        const char* what;
        const char* script;
        int polls;  // pump calls before the first read
        mouse_rec first, then;
    } const cases[] = {
        {"tap", "move 20 30\npress left\nrelease left\n", 3, {1, 20, 30}, {0, 20, 30}},
        {"tap, then a move: the release where it happened", "move 9 9\npress left\nrelease left\nmove 40 50\n", 4,
         {1, 9, 9}, {0, 9, 9}},
        {"right tap during a held left: the left press is read first", "move 7 8\npress left\npress right\nrelease right\n", 4, {1, 7, 8},
         {3, 7, 8}},
        {"a press is read where it happened, the move after it next", "move 1 2\npress left\nmove 5 6\n", 3, {1, 1, 2}, {1, 5, 6}},
        {"double tap: the release between is read too", "move 3 4\npress left\nrelease left\npress left\n", 4,
         {1, 3, 4}, {0, 3, 4}},
    };
    for (const tap_case& c : cases) {
        vga256();
        zep_test_headless(std::string("release all\n") + c.script + "wait 100\n");
        minit();
        zep_poll();  // the release of all
        for (int i = 0; i < c.polls; i++) zep_poll();
        mouse_rec m = mouse_read();
        EXPECT_EQ(m.but, c.first.but) << c.what;
        EXPECT_EQ(m.x, c.first.x) << c.what;
        EXPECT_EQ(m.y, c.first.y) << c.what;
        zep_poll();
        m = mouse_read();
        EXPECT_EQ(m.but, c.then.but) << c.what;
        EXPECT_EQ(m.x, c.then.x) << c.what;
        EXPECT_EQ(m.y, c.then.y) << c.what;
        zep_test_headless_stop();
    }
}

// Events that all arrive before the program reads, then one poll between
// reads: each read sees the next state, a press or release where it happened.
TEST(Mouse, HeldEventsAreReadInTurnWhereTheyHappened) {
    struct read_case {
        const char* what;
        const char* script;
        int polls;  // pump calls before the first read
        std::vector<mouse_rec> reads;
    } const cases[] = {
        // A quick drag after the press was read: its end with the button down.
        {"a quick drag", "move 1 2\npress left\nmove 3 4\nmove 5 6\nrelease left\n", 3,
         {{1, 1, 2}, {1, 5, 6}, {0, 5, 6}}},
        {"a drag behind a tap", "move 1 1\npress left\nrelease left\nmove 5 6\npress left\nmove 7 7\nmove 9 9\n", 7,
         {{1, 1, 1}, {0, 1, 1}, {0, 5, 6}, {1, 5, 6}, {1, 9, 9}}},
    };
    for (const read_case& c : cases) {
        vga256();
        zep_test_headless(std::string("release all\n") + c.script + "wait 100\n");
        minit();
        zep_poll();  // the release of all
        for (int i = 0; i < c.polls; i++) zep_poll();
        for (size_t i = 0; i < c.reads.size(); i++) {
            if (i) zep_poll();
            const mouse_rec m = mouse_read();
            EXPECT_EQ(m.but, c.reads[i].but) << c.what << ", read " << i;
            EXPECT_EQ(m.x, c.reads[i].x) << c.what << ", read " << i;
            EXPECT_EQ(m.y, c.reads[i].y) << c.what << ", read " << i;
        }
        zep_test_headless_stop();
    }
}

TEST(Mouse, WaitsThatDoNotReadStillLeaveTheTapToTheNextRead) {
    vga256();
    zep_test_headless("release all\npress left\nrelease left\nwait 100\n");
    minit();
    for (int i = 0; i < 3; i++) zep_poll();
    // Hiding and showing the pointer, a delay and a frame wait all pump.
    moff();
    mon();
    delay(30);
    wretrace();
    EXPECT_EQ(mouse_read().but, 1);
    noclick();  // the release follows the read
    EXPECT_EQ(mouse.but, 0);
    zep_test_headless_stop();
}

int emergencies = 0;
void count_emergency(int reason) {
    EXPECT_EQ(reason, ZEP_EMERGENCY_CLOSE);
    emergencies++;
}

// One close can arrive as several events; only a close while the quit
// question shows is the emergency exit.
TEST(Pump, OneCloseIsOneQuitRequestAndACloseWhileAskingOrUnansweredIsAnEmergency) {
    struct close_case {
        const char* what;
        const char* script;
        bool asking;
        int emergencies;
    } const cases[] = {
        {"one close sent twice", "quit\nquit\n", false, 0},
        {"one close sent twice while asking", "quit\nquit\n", true, 1},
        {"two closes, the first still unanswered", "quit\nwait 300\nquit\n", false, 1},
        {"a close while asking", "quit\n", true, 1},
    };
    for (const close_case& c : cases) {
        vga256();
        // Each case starts well after the last close of the one before.
        zep_test_headless(std::string("wait 200\n") + c.script + "wait 1000\n");
        zep_quit_requested = 0;
        emergencies = 0;
        zep_set_quit_asking(c.asking);
        for (int i = 0; i < 50; i++) {
            zep_emergency_hook = count_emergency;
            zep_poll();
        }
        zep_set_quit_asking(false);
        zep_emergency_hook = nullptr;
        EXPECT_EQ(emergencies, c.emergencies) << c.what;
        EXPECT_EQ(zep_quit_requested, 1) << c.what;
        zep_quit_requested = 0;
        zep_test_headless_stop();
    }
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
