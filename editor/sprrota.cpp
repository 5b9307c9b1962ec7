// Free rotation.  The sprite is centred in an 84x84 texture with a border
// of colour 0 and drawn as a textured square whose four corners are turned
// with fixed-point sine and cosine tables.
#include "editor/sprrota.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "editor/sprcommon.h"
#include "editor/sprdoc.h"
#include "editor/sprinput.h"
#include "editor/sprmain.h"
#include "editor/sprpanel.h"
#include "editor/sprscreen.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/wbutt.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

int32_t rsin[360];
int32_t rcos[360];
int16_t scmade = 0;
polypoint rpt[4];
const int16_t bitx[4] = {0, 83, 83, 0};
const int16_t bity[4] = {0, 0, 83, 83};
polypoint rpt2[4];
int32_t startrot = 1, endrot = 10;

static const int16_t squarex[4] = {118, 201, 201, 118};
static const int16_t squarey[4] = {58, 58, 141, 141};

// Centre of the turned square on the cleared screen.
constexpr int16_t CX = 160, CY = 100;

static block sprite64 = nullptr;  // the sprite centred in a 64x64 block
static block texture = nullptr;   // the same centred in 84x84

void makesin_cos_tables() {
    for (int i = 0; i < 360; i++) {
        // Pi is taken as 3.1415, which the telling rows of the tables show.
        const double a = i * (1.0 / 180.0) * 3.1415;
        rsin[i] = int32_t(std::trunc(std::sin(a) * 1024.0));
        rcos[i] = int32_t(std::trunc(std::cos(a) * 1024.0));
    }
    scmade = 1;
}

void initrotate() {
    if (scmade == 0) makesin_cos_tables();
    for (int i = 0; i < 4; i++) rpt[i] = {squarex[i], squarey[i], bitx[i], bity[i]};
}

void rotatepoly(int16_t cx, int16_t cy, int16_t angle) {
    // An index outside the tables is taken modulo a full turn.
    angle = int16_t(((angle % 360) + 360) % 360);
    const int32_t s = rsin[angle], c = rcos[angle];
    for (int i = 0; i < 4; i++) {
        const int32_t dx = rpt[i].x - cx, dy = rpt[i].y - cy;
        rpt2[i].x = int16_t(cx + ((dx * c - dy * s) >> 10));
        rpt2[i].y = int16_t(cy + ((dx * s + dy * c) >> 10));
        rpt2[i].u = bitx[i];
        rpt2[i].v = bity[i];
    }
}

static void release(block* b) {
    if (*b) wfreeblock(*b);
    *b = nullptr;
}

// Cuts the bounding box of the sprite's non-zero pixels out of the edit area
// and centres it in a 64x64 block.  False when the sprite is empty or only one
// pixel wide or high.
static bool preparesprite() {
    int right = 0, bottom = 0, left = 63, top = 63;
    for (int x = 63; x >= 0 && right == 0; x--)
        for (int y = 0; y < 64; y++)
            if (doc_at(x, y)) { right = x; break; }
    for (int y = 63; y >= 0 && bottom == 0; y--)
        for (int x = 0; x < 64; x++)
            if (doc_at(x, y)) { bottom = y; break; }
    for (int x = 0; x < 64 && left == 63; x++)
        for (int y = 0; y < 64; y++)
            if (doc_at(x, y)) { left = x; break; }
    for (int y = 0; y < 64 && top == 63; y++)
        for (int x = 0; x < 64; x++)
            if (doc_at(x, y)) { top = y; break; }
    if (right <= left || bottom <= top) return false;
    sprite64 = wallocblock(DOC_SIDE, DOC_SIDE);
    if (!sprite64) return false;
    wcopyscreen(int16_t(left), int16_t(top), int16_t(right), int16_t(bottom), doc_area(),
                int16_t(DOC_SIDE / 2 - 1 - (right - left) / 2), int16_t(DOC_SIDE / 2 - 1 - (bottom - top) / 2), sprite64);
    return true;
}

static void menutext() {
    wtextcolor(253);
    wtextbackground(254);
    wtexttransparent(2);
}

static void printrange() {
    menutext();
    zepprintf(ROTATE_VALUE_X, ROTATE_START_Y, nullptr, "%4i", int(startrot));
    zepprintf(ROTATE_VALUE_X, ROTATE_END_Y, nullptr, "%4i", int(endrot));
}

constexpr panel ROTATE_PANEL = makepanel(ROTATE_CONTROLS, ROTATE_BOUNDS);
constexpr int START_MINUS = controlindex(ROTATE_CONTROLS, "start -"), START_PLUS = controlindex(ROTATE_CONTROLS, "start +"),
              END_MINUS = controlindex(ROTATE_CONTROLS, "end -"), END_PLUS = controlindex(ROTATE_CONTROLS, "end +"),
              DONE = controlindex(ROTATE_CONTROLS, "done"), ONE_FRAME = controlindex(ROTATE_CONTROLS, "one frame"),
              MULTIPLE_FRAMES = controlindex(ROTATE_CONTROLS, "multiple frames");

// Clears the screen, shows the 64x64 sprite at (100, 100) and takes the
// 84x84 texture around it, then clears the screen again.
static void maketexture() {
    wcls(0);
    wputblock(100, 100, sprite64, 0);
    release(&sprite64);
    texture = wnewblock(90, 90, 173, 173);
    wcls(0);
}

// Draws the square turned by the whole part of angle.  The area the square
// can cover is cleared first, so no part of an earlier angle survives in a
// stored frame.
static void drawturned(float angle) {
    wsetcolor(0);
    wbar(CX - 62, CY - 62, CX + 62, CY + 62);
    rotatepoly(CX, CY, int16_t(angle));
    wtexturedpoly(rpt2, 4, 0, 0, texture, 0);
}

// Stores the screen rectangle as the sprite of the slot.
static void storeslot(int32_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    block b = wnewblock(x1, y1, x2, y2);
    if (!b) return;
    if (sprites[slot]) wfreeblock(sprites[slot]);
    sprites[slot] = b;
}

static void wrapangle(float* angle) {
    if (*angle > 359) *angle -= 360;
    if (*angle < 0) *angle += 360;
}

constexpr panel ROTATE_BAR = makepanel(ROTATE_BAR_CONTROLS, ROTATE_BAR_BOUNDS);
constexpr int BAR_MINUS = controlindex(ROTATE_BAR_CONTROLS, "-"), BAR_ANGLE = controlindex(ROTATE_BAR_CONTROLS, "angle"),
              BAR_PLUS = controlindex(ROTATE_BAR_CONTROLS, "+"), BAR_DONE = controlindex(ROTATE_BAR_CONTROLS, "done"),
              BAR_QUIT = controlindex(ROTATE_BAR_CONTROLS, "quit");

static void oneframe() {
    moff();
    maketexture();
    panel_draw(ROTATE_BAR);
    zepprintf(ROTATE_ANGLE_X, ROTATE_ANGLE_Y, nullptr, "%i", 0);
    msetbounds(ROTATE_BAR_BOUNDS);
    float angle = 0;
    drawturned(angle);
    mon();
    noclick();
    for (;;) {
        readmouse();
        if (zep_quit_requested) break;  // as QUIT: the slot stays
        if (pbut == 0) continue;
        const float by = pbut == 1 ? 1.0f : 2.0f;
        bool changed = false, retrace = false;
        const int k = panel_hit_held(ROTATE_BAR, px, py);
        if (k == BAR_MINUS) {
            angle -= by;
            if (angle < 0) angle += 360;
            changed = true;
        } else if (k == BAR_ANGLE || k == BAR_PLUS) {
            // The snap repeats on every poll while the button is held.
            if (k == BAR_ANGLE)
                angle = 90.0f * std::trunc((angle + 90.0f) * (1.0f / 90.0f));
            else
                angle += by;
            changed = true;
            if (angle > 359) angle -= 360;
            retrace = true;
        } else if (k == BAR_DONE || k == BAR_QUIT) {
            if (k == BAR_DONE) {
                moff();
                storeslot(snum, 127, 67, 190, 130);
                mon();
            }
            break;
        }
        if (!changed) continue;
        moff();
        zepprintf(ROTATE_ANGLE_X, ROTATE_ANGLE_Y, nullptr, "%3i", int(angle));
        if (retrace) wretrace();
        drawturned(angle);
        mon();
        if (pbut == 1 && k != BAR_ANGLE) noclick();
    }
}

// Scans for the first column or row holding a pixel other than 0 within
// the given rows or columns; ends on the last value when none does.
static int scancols(int from, int to, int y1, int y2) {
    const int d = from < to ? 1 : -1, w = ZEP_SYS.curwidth;
    int x = from;
    for (;; x += d) {
        const uint8_t* p = abuf + y1 * w + x;
        for (int y = y1; y <= y2; y++, p += w)
            if (*p) return x;
        if (x == to) return x;
    }
}

static int scanrows(int from, int to, int x1, int x2) {
    const int d = from < to ? 1 : -1;
    int y = from;
    for (;; y += d) {
        const uint8_t* row = abuf + y * ZEP_SYS.curwidth;
        for (int x = x1; x <= x2; x++)
            if (row[x]) return y;
        if (y == to) return y;
    }
}

// A progress line at one place, drawn only for the frames the host shows
// (those a retrace follows, and the last).  The lines are opaque, start at
// the same place and end in spaces, so the widest line skipped since the
// last one drawn, drawn first, leaves the screen as drawing every line did.
struct progressline {
    int16_t x, y;
    char skipped[96] = "";
    void frame(bool shown, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        char text[96];
        va_list ap;
        va_start(ap, format);
        vsnprintf(text, sizeof text, format, ap);
        va_end(ap);
        if (!shown) {
            if (wgettextwidth(text, nullptr) > wgettextwidth(skipped, nullptr)) memcpy(skipped, text, sizeof text);
            return;
        }
        if (wgettextwidth(skipped, nullptr) > wgettextwidth(text, nullptr)) wouttextxy(x, y, nullptr, skipped);
        wouttextxy(x, y, nullptr, text);
        skipped[0] = 0;
    }
};

// Frames between two retraces while frames are made.
constexpr int32_t FRAMES_PER_RETRACE = 8;

static void multipleframes() {
    // With the end below the start the run still goes up from the lower
    // slot, turning the other way; the settings themselves stay.
    int32_t first = startrot, last = endrot;
    float step;
    if (endrot < startrot) {
        first = endrot;
        last = startrot;
        step = -360.0f / float(last - first + 1);
    } else {
        step = 360.0f / float(last - first + 1);
    }
    moff();
    maketexture();
    menutext();
    int left = CX, right = CX, top = CY, bottom = CY;
    float angle = 0;
    progressline title{0, 0}, size{0, 8};
    for (int32_t k = first; k <= last; k++) {
        const bool shown = (k - first) % FRAMES_PER_RETRACE == FRAMES_PER_RETRACE - 1 || k == last;
        title.frame(shown, "Calculating Maximum sprite size");
        size.frame(shown, "X: %i  Y: %i   ", right - left, bottom - top);
        drawturned(angle);
        const int r = scancols(209, 2, 50, 149), b = scanrows(149, 9, 110, 209);
        const int l = scancols(111, 318, 50, 149), t = scanrows(51, 198, 110, 209);
        if (l < r && t < b) {
            if (l < left) left = l;
            if (r > right) right = r;
            if (t < top) top = t;
            if (b > bottom) bottom = b;
        }
        angle += step;
        wrapangle(&angle);
        // Let the host show the progress and deliver events now and then.
        if ((k - first) % FRAMES_PER_RETRACE == FRAMES_PER_RETRACE - 1) wretrace();
    }
    if (left < 127) left = 127;
    if (top < 67) top = 67;
    if (right > 190) right = 190;
    if (bottom > 130) bottom = 130;
    wcls(0);
    angle = 0;
    progressline frameline{0, 0};
    for (int32_t s = first; s <= last; s++) {
        const bool shown = (s - first) % FRAMES_PER_RETRACE == FRAMES_PER_RETRACE - 1 || s == last;
        frameline.frame(shown, "Frame:%i  Degrees:%2.2f     ", int(s), double(angle));
        drawturned(angle);
        angle += step;
        wrapangle(&angle);
        storeslot(s, int16_t(left), int16_t(top), int16_t(right), int16_t(bottom));
        if ((s - first) % FRAMES_PER_RETRACE == FRAMES_PER_RETRACE - 1) wretrace();
    }
    mon();
}

// Steps a slot setting by one per left click or two per poll otherwise.
static void stepsetting(int32_t* value, int direction) {
    *value += direction * (pbut == 1 ? 1 : 2);
    if (*value < 0) *value = 0;
    if (*value > SPR_LASTSLOT) *value = SPR_LASTSLOT;
    moff();
    printrange();
    mon();
    if (pbut == 1) noclick();
}

void rotatefreehand() {
    moff();
    fullclip();
    if (!preparesprite()) {
        freepointer();
        mon();
        return;
    }
    menutext();
    panel_open(ROTATE_PANEL);
    printrange();
    initrotate();
    mon();
    while (!zep_quit_requested) {
        readmouse();
        if (pbut == 0) continue;
        // The buttons follow the pointer itself, as they always have.
        const int k = panel_hit(ROTATE_PANEL, mouse.x, mouse.y);
        if (k == START_MINUS) stepsetting(&startrot, -1);
        else if (k == START_PLUS) stepsetting(&startrot, 1);
        else if (k == END_MINUS) stepsetting(&endrot, -1);
        else if (k == END_PLUS) stepsetting(&endrot, 1);
        else if (k == DONE) break;
        else if (k == ONE_FRAME) {
            oneframe();
            break;
        } else if (k == MULTIPLE_FRAMES) {
            multipleframes();
            break;
        }
    }
    release(&texture);
    release(&sprite64);
    noclick();
    moff();
    panel_close(ROTATE_PANEL);
    mon();
}
