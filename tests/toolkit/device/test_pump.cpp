// The pump's sleeps, on a host of the test's own that records every wait: an
// input poll sleeps until input when the program waits only for input, and
// for at most a frame tick while anything is timed or still to be shown.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "host/headless/headless.h"
#include "tests/support/shots.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/wline.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"

namespace {

constexpr uint64_t TICK = 1000000 / ZEP_TICKS_PER_SECOND;

// Time passes only in waits; queued events arrive at once.
struct recording_host {
    uint64_t clock = 5000000;
    std::deque<host_event> events;
    uint64_t last_from = 0, last_deadline = 0;
    int presents = 0;
    std::vector<uint8_t> presented;  // the palette of the last present
    const uint8_t* opened = nullptr;  // the palette given at open
} rec;

int r_open(const uint8_t*, const uint8_t* pal, const char**) {
    rec.opened = pal;
    return 1;
}
void r_close() {}
uint64_t r_now() { return rec.clock; }
int r_wait(host_event* ev, uint64_t deadline, int input) {
    rec.last_from = rec.clock;
    rec.last_deadline = deadline;
    if (input && !rec.events.empty()) {
        *ev = rec.events.front();
        rec.events.pop_front();
        return 1;
    }
    // A wait without a deadline ends when input comes: ten seconds later here.
    if (deadline == UINT64_MAX) rec.clock += 10000000;
    else if (deadline > rec.clock) rec.clock = deadline;
    return 0;
}
void r_present(const uint8_t*, int, int, const uint8_t* pal, const host_pointer*) {
    rec.presents++;
    rec.presented.assign(pal, pal + 768);
}
void r_set_mode(int) {}
void r_warp(int, int) {}
void r_confine(int, int, int, int) {}
void r_tone(int) {}
const host_backend recording_backend = {"recording", r_open, r_close,   r_now,  r_wait, r_present,
                                        r_set_mode,  r_warp, r_confine, r_tone, nullptr, 0};
// The same host without signals, as a browser page is.
const host_backend quiet_backend = {"quiet",    r_open, r_close,   r_now,  r_wait, r_present,
                                    r_set_mode, r_warp, r_confine, r_tone, nullptr, 1};

// Starts the pump on the recording host with the frame shown once.
void start(const host_backend* backend = &recording_backend) {
    zep_host_stop();
    rec = recording_host{};
    vga256();
    minit();
    const char* why = nullptr;
    ASSERT_EQ(zep_host_start(backend, &why), 1);
    zep_poll();  // the first frame is presented at the first tick
    zep_poll();
}

// How long the last wait could sleep.
uint64_t last_sleep() { return rec.last_deadline - rec.last_from; }

host_event mouse_event(int x, int y, int buttons) { return {HOST_EV_MOUSE, x, y, buttons, 0}; }

}  // namespace

TEST(PumpIdle, AnInputPollSleepsUntilInputOnlyWhenNothingIsTimed) {
    constexpr uint64_t LONG = 1000000;
    struct idle_case {
        const char* what;
        std::function<void()> before;  // runs just before the poll looked at
        uint64_t most, least;          // bounds of that poll's sleep
    } const cases[] = {
        {"nothing to do", [] {}, LONG, LONG},
        {"after a delay", [] { delay(20); }, TICK, 1},
        {"after a frame wait", [] { wretrace(); }, TICK, 1},
        {"a routine keeping time", [] { zep_keep_time(); }, TICK, 1},
        {"a poll just after a poll that kept time (the cursor's loop)",
         [] {
             zep_keep_time();
             zep_poll();
         },
         TICK, 1},
        {"a pixel drawn, to be shown", [] { wsetcolor(7); wputpixel(10, 10); }, TICK, 1},
        {"the shown pointer moved",
         [] {
             mon();
             zep_pump(false, false);
             rec.events.push_back(mouse_event(40, 50, 0));
             zep_poll();
         },
         TICK, 1},
        {"a wake-up asked for 300 ms on", [] { zep_wake_at(rec.clock + 300000); }, 300000, 300000},
        {"a wake-up asked for 3 s on", [] { zep_wake_at(rec.clock + 3000000); }, LONG, LONG},
        {"a tap whose release waited for the read",
         [] {
             rec.events.push_back(mouse_event(20, 20, 1));
             rec.events.push_back(mouse_event(20, 20, 0));
             zep_poll();
             zep_poll();
             EXPECT_EQ(mouse_read().but, 1);
         },
         TICK, 1},
    };
    for (const idle_case& c : cases) {
        start();
        c.before();
        const uint64_t wakeups = zep_wakeups();
        zep_poll();
        EXPECT_LE(last_sleep(), c.most) << c.what;
        EXPECT_GE(last_sleep(), c.least) << c.what;
        EXPECT_EQ(zep_wakeups(), wakeups + 1) << c.what;
        // The change is shown, the time work done: then the program only
        // waits (a wake-up asked for later still holds).
        if (c.most != LONG) {
            for (int i = 0; i < 3; i++) zep_poll();
            EXPECT_EQ(last_sleep(), LONG) << c.what << ", afterwards";
        }
    }
    zep_host_stop();
}

TEST(PumpIdle, AHostWithoutSignalsSleepsUntilInputOrTheWakeUpAskedFor) {
    // Nothing to do: no second's cap, the wait has no deadline at all.
    start(&quiet_backend);
    zep_poll();
    EXPECT_EQ(rec.last_deadline, UINT64_MAX) << "nothing to do";
    // A wake-up asked for still ends the sleep, and timed work still ticks.
    zep_wake_at(rec.clock + 3000000);
    zep_poll();
    EXPECT_EQ(last_sleep(), 3000000u) << "a wake-up asked for 3 s on";
    // A wake-up asked for after an earlier one has passed (the autosave's
    // next check) ends the sleep too.
    zep_wake_at(rec.clock + 1000000);
    zep_poll();
    EXPECT_EQ(last_sleep(), 1000000u) << "the first of two wake-ups";
    zep_wake_at(rec.clock + 1000000);
    zep_poll();
    EXPECT_EQ(last_sleep(), 1000000u) << "the second of two wake-ups";
    delay(20);
    zep_poll();
    EXPECT_LE(last_sleep(), TICK) << "after a delay";
    zep_host_stop();
}

TEST(PumpIdle, AChangeIsShownAtTheNextTickAndOnlyOnce) {
    start();
    const int shown = rec.presents;
    zep_poll();
    EXPECT_EQ(rec.presents, shown);
    wsetcolor(9);
    wbar(0, 0, 20, 20);
    const uint64_t drawn = rec.clock;
    zep_poll();
    EXPECT_EQ(rec.presents, shown + 1);
    EXPECT_LE(rec.clock - drawn, TICK);
    zep_poll();
    zep_poll();
    EXPECT_EQ(rec.presents, shown + 1);
    zep_host_stop();
}

TEST(PumpIdle, AScriptThatRunsOutEndsTheRunWhileTheProgramOnlyWaits) {
    // The scripted host lets at most a tick pass per poll, then ends the run
    // with status 3 when its script is used up.
    EXPECT_EXIT(
        {
            vga256();
            zep_test_headless("move 5 5\nwait 2000\n");
            for (;;) zep_poll();
        },
        ::testing::ExitedWithCode(3), "script ended");
}

// The high-contrast display mode changes what the host is given, never the
// display palette: an entry is shown in its substitute only while the mode
// is on, the table installed, and the entry holds the colour it replaces.
TEST(DisplayMode, SubstitutesOnlyWhatIsShownAndOnlyWhileTheEntryHoldsItsColour) {
    static const zep_display_substitution table[] = {{253, {60, 60, 60}, {63, 63, 63}}, {255, {30, 30, 30}, {0, 0, 0}}};
    uint8_t pal[768] = {};
    for (int i = 0; i < 768; i++) pal[i] = uint8_t(i % 64);
    const uint8_t grey[3] = {60, 60, 60}, dark[3] = {30, 30, 30};
    struct mode_case {
        const char* what;
        bool on, table, dark_held;  // mode, table installed, 255 holds its colour
        uint8_t shown253, shown255;  // red component shown at 253 and 255
    } const cases[] = {
        {"mode off", false, true, true, 60, 30},
        {"mode on", true, true, true, 63, 0},
        {"mode on, no table (the colour lock on)", true, false, true, 60, 30},
        {"mode on, 255 holds another colour", true, true, false, 63, 7},
    };
    for (const mode_case& c : cases) {
        start();
        memcpy(pal + 253 * 3, grey, 3);
        if (c.dark_held) memcpy(pal + 255 * 3, dark, 3);
        else pal[255 * 3] = pal[255 * 3 + 1] = pal[255 * 3 + 2] = 7;
        zep_display_substitutions(table, c.table ? 2 : 0);
        zep_display_high_contrast(c.on);
        wsetpalette(0, 255, pal);
        zep_poll();
        zep_poll();
        ASSERT_EQ(rec.presented.size(), 768u) << c.what;
        EXPECT_EQ(rec.presented[253 * 3], c.shown253) << c.what;
        EXPECT_EQ(rec.presented[255 * 3 + 2], c.shown255) << c.what;
        // Everything else is shown as held, and the display palette keeps it all.
        for (int i = 0; i < 768; i++)
            if (i / 3 != 253 && i / 3 != 255) EXPECT_EQ(rec.presented[size_t(i)], pal[i]) << c.what << ", byte " << i;
        uint8_t back[768];
        wreadpalette(0, 255, back);
        EXPECT_EQ(memcmp(back, pal, 768), 0) << c.what << ": the display palette reads back as written";
        // The palette given at open (a scripted host's shots) is the one shown.
        EXPECT_EQ(memcmp(rec.opened, rec.presented.data(), 768), 0) << c.what;
    }
    zep_display_high_contrast(false);
    zep_display_substitutions(nullptr, 0);
    zep_host_stop();
}

// A page control switches the mode with a host event; the change is shown.
TEST(DisplayMode, TheHostsEventSwitchesTheModeAndIsShown) {
    static const zep_display_substitution table[] = {{254, {45, 45, 45}, {29, 29, 29}}};
    start();
    uint8_t pal[768] = {};
    pal[254 * 3] = pal[254 * 3 + 1] = pal[254 * 3 + 2] = 45;
    wsetpalette(0, 255, pal);
    zep_display_substitutions(table, 1);
    zep_poll();
    zep_poll();
    EXPECT_EQ(rec.presented[254 * 3], 45);
    for (int on : {1, 0}) {
        const int shown = rec.presents;
        rec.events.push_back({HOST_EV_CONTRAST, 0, 0, 0, on});
        zep_poll();
        zep_poll();
        EXPECT_EQ(zep_display_is_high_contrast(), on == 1);
        EXPECT_GT(rec.presents, shown) << "switched to " << on;
        EXPECT_EQ(rec.presented[254 * 3], on ? 29 : 45) << "switched to " << on;
    }
    zep_display_substitutions(nullptr, 0);
    zep_host_stop();
}

TEST(PumpCancel, AStrokeCancelledIsToldOnceAndOnlyWhileNoInputHasComeSince) {
    const host_event cancel = {HOST_EV_CANCEL, 0, 0, 0, 0};
    const host_event press = mouse_event(20, 20, 1), release = mouse_event(20, 20, 0);
    struct cancel_case {
        const char* what;
        std::vector<host_event> events;
        bool cancelled;
    };
    const cancel_case cases[] = {
        {"the release, then the cancel", {press, release, cancel}, true},
        {"a move after the cancel", {press, release, cancel, mouse_event(30, 20, 0)}, false},
        {"a key after the cancel", {press, release, cancel, {HOST_EV_KEY, 0, 0, 0, 'a'}}, false},
        {"a release without a cancel", {press, release}, false},
    };
    for (const cancel_case& c : cases) {
        start();
        for (const host_event& e : c.events) rec.events.push_back(e);
        for (int i = 0; i < 8; i++) {
            zep_poll();
            mouse_read();
        }
        EXPECT_TRUE(rec.events.empty()) << c.what << ": every event taken";
        EXPECT_EQ(zep_stroke_cancelled(), c.cancelled) << c.what;
        EXPECT_FALSE(zep_stroke_cancelled()) << c.what << ": told a second time";
        zep_host_stop();
    }
}
