// The spray options dialog.
#include "editor/sprspray.h"

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprdraw.h"
#include "editor/sprinput.h"
#include "editor/sprmain.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/video.h"
#include "toolkit/wbutt.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

static void showvalue(int16_t y, int16_t value) {
    wtextcolor(255);
    wtextbackground(254);
    wtexttransparent(2);
    zepprintf(148, y, nullptr, "%3i", int(value));
}

static void label(int16_t x, int16_t y, const char* text) { wouttextxy(x, y, nullptr, text); }

static void drawdialog() {
    wbutt(88, 56, 232, 156);
    wbutt(136, 95, 144, 105);
    wbutt(176, 95, 184, 105);
    wbutt(136, 123, 144, 133);
    wbutt(176, 123, 184, 133);
    wbutt(144, 143, 176, 153);
    wtextcolor(255);
    wtexttransparent(0);
    label(108, 64, "Spray Options");
    label(144, 85, "SIZE");
    label(137, 97, "-");
    label(177, 97, "+");
    label(140, 114, "DELAY");
    label(137, 125, "-");
    label(177, 125, "+");
    label(152, 144, "OK");
    showvalue(97, spraysize);
    showvalue(125, spraydelay);
}

// One step of a value within its limits, shown at once.
static void step(int16_t* value, int delta, int16_t lo, int16_t hi, int16_t y) {
    int v = *value + delta;
    *value = int16_t(v < lo ? lo : v > hi ? hi : v);
    showvalue(y, *value);
    delay(50);
}

void setspray() {
    msetbounds(88, 56, 232, 156);
    moff();
    fullclip();
    savescreen();
    drawdialog();
    wsound(1300);
    delay(100);
    nosound();
    mon();
    bool ok = false;
    while (!ok) {
        readmouse();
        // Enter and Escape close the settings as OK does: they have no cancel.
        if (dialogkey() >= 0) break;
        if (!pbut) continue;
        moff();
        if (clicked({136, 95, 144, 105})) step(&spraysize, -1, 2, 64, 97);
        if (clicked({176, 95, 184, 105})) step(&spraysize, +1, 2, 64, 97);
        if (clicked({136, 123, 144, 133})) step(&spraydelay, -1, 0, 64, 125);
        if (clicked({176, 123, 184, 133})) step(&spraydelay, +1, 0, 64, 125);
        ok = clicked({144, 143, 176, 153});
        if (pbut == 2)
            wretrace();
        else
            noclick();
        mon();
    }
    moff();
    restorescreen();
    freepointer();
    mon();
    noclick();
}
