// The mouse record and the mouse operations.  The host delivers pointer
// events through the pump; bounds, buttons and the visibility counter live
// here, once, whatever the backend.
#include "toolkit/device/mouse.h"

#include <cstring>
#include <deque>

#include "toolkit/device/machine.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/wscreen.h"

ZEP_MODULE_ID("mouse");

mouse_rec mouse = {0, 0, 0};

uint16_t zepnormalcursor[32] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x001F, 0x000F, 0x00FF, 0x10FF, 0x787F, 0xF87F, 0xFC7F,
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7FC0, 0x7E00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000,
};

static int visibility = -1;
static bool handler_installed = false;
static uint16_t shape[32];
static int16_t hot_x = 0, hot_y = 0;
static int16_t bound_x1 = 0, bound_y1 = 0, bound_x2 = 319, bound_y2 = 199;
// Buttons whose state changed in the record since the last read; whether
// the pointer moved since then; whether the record took a held event since
// then; the events held back, oldest first, because a button change before
// them is still unread, or because they let a button go and the pointer's
// last move is unread.
static int16_t unseen = 0;
static bool moved = false;
static bool took_held = false;
static std::deque<mouse_rec> held;
static constexpr size_t HELD_MAX = 256;

int mouse_visibility() { return visibility; }
const uint16_t* mouse_current_shape() { return shape; }
int16_t mouse_hotx() { return hot_x; }
int16_t mouse_hoty() { return hot_y; }

static void driver_reset() {
    visibility = -1;
    handler_installed = false;
    bound_x1 = 0;
    bound_y1 = 0;
    bound_x2 = 319;
    bound_y2 = 199;
    memcpy(shape, zepnormalcursor, sizeof shape);
    hot_x = hot_y = 0;
    unseen = 0;
    moved = false;
    took_held = false;
    held.clear();
    if (const host_backend* h = zep_host()) h->confine(0, 0, 319, 199);
}

static int16_t clamp16(int32_t v, int16_t lo, int16_t hi) {
    return int16_t(v < lo ? lo : (v > hi ? hi : v));
}

// Called by the pump with a pointer event from the host.
void mouse_host_event(int32_t buttons, int32_t x, int32_t y) {
    if (!handler_installed) return;
    mouseevent(int16_t(buttons), clamp16(x, bound_x1, bound_x2), clamp16(y, bound_y1, bound_y2));
}

static void apply(const mouse_rec& next) {
    unseen = int16_t(unseen | (next.but ^ mouse.but));
    moved = moved || next.x != mouse.x || next.y != mouse.y;
    mouse = next;
}

void mouseevent(int16_t buttons, int16_t x, int16_t y) {
    // One event replaces all three fields together.
    const mouse_rec next = {int16_t(buttons & 0x0F), x, y};
    if (held.empty() && !unseen && !(moved && (mouse.but & ~next.but))) {
        apply(next);
        return;
    }
    // Behind a button change that waits to be read: a read sees the change
    // where it happened (a stroke starts where the button went down), and
    // then each held event in turn.  A release waits for the read of the
    // pointer's last move with the button down too (a stroke ends where the
    // button went up).
    // A move folds into a held move before it, so only button changes take
    // room; a held press or release keeps the place where it happened.
    const int16_t before_back = held.size() > 1 ? held[held.size() - 2].but : mouse.but;
    if (!held.empty() && held.back().but == next.but && before_back == next.but) {
        held.back() = next;
    } else if (held.size() < HELD_MAX) {
        held.push_back(next);
    } else {
        // No one reads the mouse at all: stop holding rather than grow.
        for (const mouse_rec& m : held) apply(m);
        held.clear();
        apply(next);
    }
}

bool mouse_holding() { return !held.empty(); }

mouse_rec mouse_read() {
    unseen = 0;
    moved = false;
    took_held = false;
    return mouse;
}

bool mouse_release_held() {
    // One held event per read, so a read sees the pointer moved with the
    // button still down before it sees the release.
    if (held.empty() || unseen || took_held) return false;
    if (moved && (mouse.but & ~held.front().but)) return false;
    apply(held.front());
    held.pop_front();
    took_held = true;
    return true;
}

int16_t minit() {
    mouse.but = 0;
    mouse.x = int16_t(ZEP_SYS.curwidth / 2);
    mouse.y = int16_t(ZEP_SYS.curheight / 2);
    driver_reset();
    if (!lock_region(&mouse, sizeof mouse)) return -1;
    msetintr();
    mouseshape(0, 0, zepnormalcursor);
    return 3;
}

void mdeinit() {
    mouse.but = 0;
    mouse.x = int16_t(ZEP_SYS.curwidth / 2);
    mouse.y = int16_t(ZEP_SYS.curheight / 2);
    driver_reset();
}

// Showing or hiding the pointer waits for the next retrace, as the driver
// calls did: the pointer is an overlay the host draws when it presents, so
// the wait is not needed for the picture, but it is the pacing every loop
// that polls keeps (a control that repeats while a button is held steps
// once per pass, the spray sprays a dot per pass).
void mon() {
    if (visibility < 0) visibility++;
    wretrace();
}

void moff() {
    visibility--;
    wretrace();
}

void noclick() {
    while (mouse_read().but != 0) zep_poll();
}

void msetxy(int16_t x, int16_t y) {
    if (const host_backend* h = zep_host()) h->warp(x, y);
    mouse.x = x;
    mouse.y = y;
}

void msetbounds(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    bound_x1 = x1;
    bound_y1 = y1;
    bound_x2 = x2;
    bound_y2 = y2;
    if (const host_backend* h = zep_host()) h->confine(x1, y1, x2, y2);
    // The pointer moves into the new bounds at once, as a driver's does.
    int16_t cx = clamp16(mouse.x, x1, x2), cy = clamp16(mouse.y, y1, y2);
    if (cx != mouse.x || cy != mouse.y) msetxy(cx, cy);
}

void mgetbounds(int16_t* x1, int16_t* y1, int16_t* x2, int16_t* y2) {
    *x1 = bound_x1;
    *y1 = bound_y1;
    *x2 = bound_x2;
    *y2 = bound_y2;
}

void mouseshape(int16_t hotx, int16_t hoty, const uint16_t* s) {
    hot_x = hotx;
    hot_y = hoty;
    memcpy(shape, s, sizeof shape);
}

// Speed and threshold have no meaning for a host pointer; kept for callers.
void msetspeed(int16_t, int16_t) {}
void msetthreshhold(int16_t) {}

void msetintr() { handler_installed = true; }

int16_t zep_min_hit() {
    const host_backend* h = zep_host();
    if (!h || !h->min_hit) return 0;
    const int32_t n = h->min_hit();
    return int16_t(n < 0 ? 0 : n > 64 ? 64 : n);
}
