// The pump: the one place where the program waits.  It lets the host deliver
// events, sleeps until the next event or frame tick when nothing is pending,
// and presents at a tick only what changed since the last present.
#include "toolkit/device/pump.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "toolkit/device/console.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/video.h"
#include "toolkit/os/os.h"
#include "toolkit/wscreen.h"

ZEP_MODULE_ID("pump");

volatile int zep_quit_requested = 0;
void (*zep_emergency_hook)(int reason) = nullptr;
int (*zep_keep_hook)(int write) = nullptr;
int (*zep_export_hook)(const char* set, const char* seq) = nullptr;
static int store_news = 0;
static uint64_t cancelled_at = 0;  // the input count at the last cancel, 0 for none
static bool skippable = false, skipped = false;
static int32_t held_back = 0;  // buttons of a press that cut a pause short
static volatile sig_atomic_t terminate_signal = 0;
static int emergency = 0;
static uint64_t last_close_us = 0;
static bool quit_asking = false;
static constexpr uint64_t SAME_CLOSE_US = 100000;

static const host_backend* host = nullptr;
static uint64_t virtual_us = 0;  // the clock when no host is attached
static uint64_t next_tick_us = 0;
// The keys waiting, each with its number in the order they were typed.
struct typedkey {
    int code;
    uint64_t number;
};
static std::deque<typedkey> keys;
static uint64_t keys_typed = 0;
static int wheel_steps = 0;
static uint64_t input_count = 0;

// What was presented last, to present only changes.
static bool presented_once = false;
static uint8_t shown_frame[64000];
static uint8_t shown_palette[768];
static host_pointer shown_pointer;
static int shown_mode = -1;
static uint32_t shown_console = 0;

static constexpr uint64_t TICK_US = 1000000 / ZEP_TICKS_PER_SECOND;

// Sleeping until input: the longest sleep; timed work (a timed wait, or
// zep_keep_time) this recent keeps input polls to frame ticks, since a
// routine that does it between its polls (a blinking cursor, a flashing
// swatch) goes on doing it; the last time the program did; the earliest
// wake-up asked for; the count of wake-ups.
static constexpr uint64_t IDLE_MOST_US = 1000000;
static constexpr uint64_t TIMED_RECENT_US = 2 * TICK_US;
static constexpr uint64_t NO_WAKE = UINT64_MAX;
static uint64_t timed_us = 0;
static bool timed_ever = false;
static uint64_t wake_at_us = NO_WAKE;
static uint64_t wakeups = 0;
static uint64_t started_us = 0, stopped_us = 0;

const host_backend* zep_host() { return host; }

void zep_set_quit_asking(bool asking) { quit_asking = asking; }

// The host lost its display: keep the work (the hook ends the process), or
// end at once; the exit handlers must not reach the dead display.
static void display_lost(const char* why) {
    host = nullptr;
    if (void (*hook)(int) = zep_emergency_hook) {
        zep_emergency_hook = nullptr;
        hook(ZEP_EMERGENCY_DISPLAY);
    }
    fprintf(stderr, "zepsprite: %s\n", why);
    std::_Exit(1);
}

static int keep_for_host(int write) { return zep_keep_hook ? zep_keep_hook(write) : 0; }
static int export_for_host(const char* set, const char* seq) { return zep_export_hook ? zep_export_hook(set, seq) : 1; }

int zep_store_news() {
    const int n = store_news;
    store_news = 0;
    return n;
}

static void report_wakeups() {
    const uint64_t us = (host ? host->now_us() : stopped_us) - started_us;
    fprintf(stderr, "pump: %llu wake-ups in %.1f s, %.2f a second\n", static_cast<unsigned long long>(wakeups),
            double(us) / 1e6, us ? double(wakeups) * 1e6 / double(us) : 0.0);
}

int zep_host_start(const host_backend* backend, const char** why) {
    if (!backend->open(zep_screen, zep_presented_palette(), why)) return 0;
    if (backend->set_lost_handler) backend->set_lost_handler(display_lost);
    if (backend->set_keep_handler) backend->set_keep_handler(keep_for_host);
    if (backend->set_export_handler) backend->set_export_handler(export_for_host);
    host = backend;
    presented_once = false;
    started_us = host->now_us();
    next_tick_us = started_us + TICK_US;
    timed_ever = false;
    wake_at_us = NO_WAKE;
    static bool reporting = false;
    const char* report = getenv("ZEP_WAKEUPS");
    if (report && *report && *report != '0' && !reporting) {
        reporting = true;
        atexit(report_wakeups);
    }
    return 1;
}

void zep_host_stop() {
    if (!host) return;
    stopped_us = host->now_us();
    host->tone(0);
    host->close();
    host = nullptr;
}

uint64_t zep_now_us() { return host ? host->now_us() : virtual_us; }

static void current_pointer(host_pointer* p) {
    memset(p, 0, sizeof *p);
    p->visible = mouse_visibility() == 0 && ZEP_SYS.mode == 0x13;
    p->x = mouse.x;
    p->y = mouse.y;
    p->hotx = mouse_hotx();
    p->hoty = mouse_hoty();
    memcpy(p->masks, mouse_current_shape(), sizeof p->masks);
}

// Whether what the program shows differs from what was presented last.
static bool frame_changed(const host_pointer& ptr) {
    if (!presented_once) return true;
    if (ZEP_SYS.mode == 3) return shown_mode != 3 || shown_console != console_version();
    return shown_mode != 0x13 || memcmp(&ptr, &shown_pointer, sizeof ptr) ||
           !zep_same_bytes(shown_frame, zep_screen, sizeof shown_frame) ||
           !zep_same_bytes(shown_palette, zep_presented_palette(), sizeof shown_palette);
}

void zep_present_if_changed() {
    if (!host) return;
    host_pointer ptr;
    current_pointer(&ptr);
    if (!frame_changed(ptr)) return;
    const int mode = ZEP_SYS.mode == 3 ? 3 : 0x13;
    if (mode == 3) {
        const uint8_t* pal;
        const uint8_t* img = console_image(&pal);
        ptr.visible = 0;
        host->present(img, 640, 400, pal, &ptr);
        shown_console = console_version();
    } else {
        memcpy(shown_frame, zep_screen, sizeof shown_frame);
        const uint8_t* pal = zep_presented_palette();
        memcpy(shown_palette, pal, sizeof shown_palette);
        shown_pointer = ptr;
        host->present(zep_screen, 320, 200, pal, &ptr);
    }
    shown_mode = mode;
    presented_once = true;
}

void zep_skippable(bool on) {
    skippable = on;
    skipped = false;
}

// The buttons the program may see: a press that cut a pause short is held
// back until its buttons are up.
static int32_t seen_buttons(int32_t buttons) {
    held_back &= buttons;
    if (skippable && (buttons & ~held_back)) {
        skipped = true;
        held_back |= buttons;
    }
    return buttons & ~held_back;
}

static void deliver(const host_event& ev) {
    input_count++;
    switch (ev.type) {
        case HOST_EV_WHEEL:
            mouse_host_event(seen_buttons(ev.buttons), ev.x, ev.y);
            wheel_steps += ev.key;
            break;
        case HOST_EV_MOUSE: mouse_host_event(seen_buttons(ev.buttons), ev.x, ev.y); break;
        case HOST_EV_KEY:
            if (skippable) skipped = true;
            else keys.push_back({ev.key, ++keys_typed});
            break;
        case HOST_EV_CONTRAST: zep_display_high_contrast(ev.key != 0); break;
        case HOST_EV_QUIT: {
            const uint64_t now = zep_now_us();
            const bool same_close = last_close_us && now - last_close_us < SAME_CLOSE_US;
            last_close_us = now;
            if (same_close) break;
            // The user insists: the question shows, or the last close has
            // not been answered yet.
            if (quit_asking || zep_quit_requested) emergency = ZEP_EMERGENCY_CLOSE;
            zep_quit_requested = 1;
            break;
        }
        // As a termination signal: the emergency hook keeps the work and ends.
        case HOST_EV_TERMINATE: terminate_signal = 1; break;
        case HOST_EV_STORE: store_news = ev.key ? 2 : 1; break;
        case HOST_EV_CANCEL: cancelled_at = input_count; break;
        default: break;
    }
}

// Presents at a tick boundary and schedules the next tick.
static void tick_if_due(uint64_t now) {
    if (now < next_tick_us) return;
    zep_present_if_changed();
    next_tick_us += TICK_US;
    if (next_tick_us <= now) next_tick_us = now - (now % TICK_US) + TICK_US;
}

static void on_termination(int) { terminate_signal = 1; }

void zep_catch_termination() { os_catch_termination(on_termination); }

bool zep_termination_requested() { return terminate_signal != 0; }

// Runs the emergency hook once, when one was asked for.
static void emergency_check() {
    if (terminate_signal) emergency = ZEP_EMERGENCY_SIGNAL;
    if (!emergency || !zep_emergency_hook) return;
    int reason = emergency;
    emergency = 0;
    terminate_signal = 0;
    void (*hook)(int) = zep_emergency_hook;
    zep_emergency_hook = nullptr;
    hook(reason);
}

void zep_keep_time() {
    if (!host) return;
    timed_us = host->now_us();
    timed_ever = true;
}

void zep_wake_at(uint64_t us) {
    // A wake-up already passed is spent: it must not hold back a later one.
    if (us < wake_at_us || wake_at_us <= zep_now_us()) wake_at_us = us;
}

uint64_t zep_wakeups() { return wakeups; }

// How long an input poll may sleep: until the next tick while anything is
// timed or still to be presented, else until input, the earliest wake-up
// asked for, or the longest idle sleep (none where no signal can come).
static uint64_t input_deadline(uint64_t now) {
    if (wake_at_us <= now) wake_at_us = NO_WAKE;
    if (timed_ever && now < timed_us + TIMED_RECENT_US) return next_tick_us;
    host_pointer ptr;
    current_pointer(&ptr);
    if (frame_changed(ptr)) return next_tick_us;
    const uint64_t most = host->no_signals ? NO_WAKE : now + IDLE_MOST_US;
    return wake_at_us < most ? wake_at_us : most;
}

// Waits for one event until deadline, counting the wake-up when it slept.
static void wait_until(uint64_t deadline, bool input, uint64_t now) {
    host_event ev;
    if (deadline > now) wakeups++;
    // A host that reads the presented palette while it waits (a scripted
    // host's shot) sees the one in force.
    zep_presented_palette();
    if (host->wait_event(&ev, deadline, input ? 1 : 0)) deliver(ev);
}

// idle: an input poll may sleep until input when nothing is timed.
static void pump(bool wait, bool input, bool idle) {
    emergency_check();
    if (!host) {
        mouse_release_held();
        if (wait) virtual_us = (virtual_us / TICK_US + 1) * TICK_US;
        return;
    }
    uint64_t now = host->now_us();
    tick_if_due(now);
    // An event that waited for the program's read is applied now, or after
    // the read this poll returns to: the program is to see it within a tick,
    // so this poll does not sleep long.
    const bool released = mouse_release_held();
    uint64_t deadline = now;
    if (wait && input && idle && !released && !mouse_holding()) deadline = input_deadline(now);
    else if (wait) deadline = next_tick_us;
    wait_until(deadline, input, now);
    if (wait && !input) zep_keep_time();
    tick_if_due(host->now_us());
    emergency_check();
}

void zep_pump(bool wait, bool input) { pump(wait, input, true); }

void zep_poll() { pump(true, true, true); }

void zep_poll_tick() { pump(true, true, false); }

void zep_wait_tick(bool input) {
    if (!host) {
        zep_pump(true, input);
        return;
    }
    const uint64_t target = next_tick_us;
    while (host->now_us() < target && !(skippable && skipped)) zep_pump(true, input);
    zep_keep_time();
}

void zep_sleep_ms(uint32_t ms, bool input) {
    if (!host) {
        virtual_us += uint64_t(ms) * 1000;
        return;
    }
    const uint64_t target = host->now_us() + uint64_t(ms) * 1000;
    for (;;) {
        uint64_t now = host->now_us();
        if (now >= target || (skippable && skipped)) break;
        tick_if_due(now);
        uint64_t deadline = target < next_tick_us ? target : next_tick_us;
        mouse_release_held();
        wait_until(deadline, input, now);
        emergency_check();
    }
    tick_if_due(host->now_us());
    zep_keep_time();
}

int zep_wheel_take() {
    const int n = wheel_steps;
    wheel_steps = 0;
    return n;
}

uint64_t zep_input_count() { return input_count; }

bool zep_stroke_cancelled() {
    const bool now = cancelled_at && cancelled_at == input_count;
    cancelled_at = 0;
    return now;
}

bool zep_key_waiting() { return !keys.empty(); }

int zep_key_take() {
    if (keys.empty()) return -1;
    int k = keys.front().code;
    keys.pop_front();
    return k;
}

void zep_key_push(int code) { keys.push_back({code, ++keys_typed}); }

// A key put back keeps a number no later than the keys behind it.
void zep_key_unget(int code) { keys.push_front({code, keys.empty() ? keys_typed : keys.front().number}); }

uint64_t zep_keys_typed() { return keys_typed; }

void zep_keys_drop_since(uint64_t n) {
    while (!keys.empty() && keys.back().number > n) keys.pop_back();
}
