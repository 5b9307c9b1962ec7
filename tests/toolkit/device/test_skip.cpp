// Pauses the user may cut short: with no input they last as long as ever;
// a key or a press ends them at once, the key taken, the press held back
// from the program until its buttons are up.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"

namespace {

// A host whose events come at set times, in any wait, as a window's do.
struct timed_event {
    uint64_t at;
    host_event ev;
};
struct timed_host {
    uint64_t clock = 1000000;
    std::deque<timed_event> events;
} th;

int t_open(const uint8_t*, const uint8_t*, const char**) { return 1; }
void t_close() {}
uint64_t t_now() { return th.clock; }
int t_wait(host_event* ev, uint64_t deadline, int) {
    if (!th.events.empty() && th.events.front().at <= deadline) {
        if (th.events.front().at > th.clock) th.clock = th.events.front().at;
        *ev = th.events.front().ev;
        th.events.pop_front();
        return 1;
    }
    if (deadline != UINT64_MAX && deadline > th.clock) th.clock = deadline;
    return 0;
}
void t_present(const uint8_t*, int, int, const uint8_t*, const host_pointer*) {}
void t_set_mode(int) {}
void t_warp(int, int) {}
void t_confine(int, int, int, int) {}
void t_tone(int) {}
const host_backend timed_backend = {"timed",    t_open, t_close,   t_now,  t_wait, t_present,
                                    t_set_mode, t_warp, t_confine, t_tone, nullptr, 0, nullptr, nullptr,
                                    nullptr,    nullptr};

void start() {
    zep_host_stop();
    th = timed_host{};
    vga256();
    minit();
    const char* why = nullptr;
    ASSERT_EQ(zep_host_start(&timed_backend, &why), 1);
    while (zep_key_waiting()) zep_key_take();
}

host_event key(int code) { return {HOST_EV_KEY, 0, 0, 0, code}; }
host_event pointer(int buttons) { return {HOST_EV_MOUSE, 100, 100, buttons, 0}; }

// Milliseconds a call took on the host's clock; events at times after its start.
template <typename F>
uint64_t timed(bool skippable, std::initializer_list<std::pair<uint64_t, host_event>> events, F&& call) {
    wretrace();  // every run starts at a frame tick
    const uint64_t t0 = th.clock;
    for (const auto& [ms, ev] : events) th.events.push_back({t0 + ms * 1000, ev});
    zep_skippable(skippable);
    call();
    zep_skippable(false);
    return (th.clock - t0) / 1000;
}

}  // namespace

TEST(SkippablePause, EndsAtAKeyOrPressAndOtherwiseLastsItsTime) {
    struct skip_case {
        const char* what;
        bool skippable;
        uint64_t event_ms;  // 0: no event
        host_event ev;
        uint64_t least_ms, most_ms;
        bool key_left;  // the key is still there for the program
    };
    const skip_case CASES[] = {
        {"no input: the whole pause", true, 0, {}, 2000, 2000 + 15, false},
        {"a key at 0.5 s ends it there and is taken", true, 500, key('x'), 500, 500 + 15, false},
        {"a press at 0.3 s ends it there", true, 300, pointer(1), 300, 300 + 15, false},
        {"a move without buttons does not end it", true, 300, pointer(0), 2000, 2000 + 15, false},
        {"outside such a pause a key waits for the program", false, 500, key('x'), 2000, 2000 + 15, true},
    };
    for (const skip_case& c : CASES) {
        start();
        const uint64_t ms = c.event_ms ? timed(c.skippable, {{c.event_ms, c.ev}}, [] { delay(2000); })
                                       : timed(c.skippable, {}, [] { delay(2000); });
        EXPECT_GE(ms, c.least_ms) << c.what;
        EXPECT_LE(ms, c.most_ms) << c.what;
        EXPECT_EQ(zep_key_waiting(), c.key_left) << c.what;
        th.events.clear();
    }
}

TEST(SkippablePause, APressThatEndsAPauseReachesTheProgramOnlyAfterItsRelease) {
    start();
    const uint64_t ms = timed(true, {{200, pointer(1)}}, [] { delay(2000); });
    EXPECT_LE(ms, 200u + 15);
    // Still held after the pause: the program sees no button.
    th.events.push_back({th.clock + 1000, pointer(1)});
    for (int i = 0; i < 3; i++) zep_poll();
    EXPECT_EQ(mouse_read().but, 0) << "the held press";
    th.events.push_back({th.clock + 1000, pointer(0)});
    th.events.push_back({th.clock + 2000, pointer(2)});
    for (int i = 0; i < 6; i++) zep_poll();
    EXPECT_EQ(mouse_read().but, 2) << "a press after the release is the program's";
}

TEST(SkippablePause, AFadeWithNoInputKeepsItsPacingAndOneCutShortEndsAtTheSamePalette) {
    uint8_t target[WPAL_BYTES];
    for (int i = 0; i < WPAL_BYTES; i++) target[i] = uint8_t(i % 64);
    start();
    const uint64_t plain = timed(false, {}, [&] { wfade_in(0, 255, 2, target); });
    const uint64_t untouched = timed(true, {}, [&] { wfade_in(0, 255, 2, target); });
    EXPECT_EQ(untouched, plain) << "a skippable fade with no input";
    EXPECT_GT(plain, 900u);
    const uint64_t cut = timed(true, {{100, key(13)}}, [&] { wfade_in(0, 255, 2, target); });
    EXPECT_LE(cut, 100u + 20);
    EXPECT_EQ(memcmp(zep_display_palette, target, WPAL_BYTES), 0) << "the palette the fade ends at";
}
