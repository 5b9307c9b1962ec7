// The spray options dialog.
#include "editor/sprspray.h"

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprdraw.h"
#include "editor/sprinput.h"
#include "editor/sprmain.h"
#include "editor/sprpanel.h"
#include "editor/sprtooltable.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/video.h"
#include "toolkit/wbutt.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

constexpr panel SPRAY_DIALOG = makepanel(SPRAY_CONTROLS, SPRAY_PANEL);
constexpr int SIZE_MINUS = controlindex(SPRAY_CONTROLS, "size -"), SIZE_PLUS = controlindex(SPRAY_CONTROLS, "size +"),
              DELAY_MINUS = controlindex(SPRAY_CONTROLS, "delay -"), DELAY_PLUS = controlindex(SPRAY_CONTROLS, "delay +"),
              OK_BUTTON = controlindex(SPRAY_CONTROLS, "ok");

static void showvalue(int16_t y, int16_t value) {
    wtextcolor(255);
    wtextbackground(254);
    wtexttransparent(2);
    zepprintf(SPRAY_VALUE_X, y, nullptr, "%3i", int(value));
}

static void drawdialog() {
    wtextcolor(255);
    wtexttransparent(0);
    panel_draw(SPRAY_DIALOG);
    showvalue(SPRAY_SIZE_Y, spraysize);
    showvalue(SPRAY_DELAY_Y, spraydelay);
}

// One step of a value within its limits, shown at once.
static void step(int16_t* value, int delta, int16_t lo, int16_t hi, int16_t y) {
    int v = *value + delta;
    *value = int16_t(v < lo ? lo : v > hi ? hi : v);
    showvalue(y, *value);
    delay(50);
}

void setspray() {
    msetbounds(SPRAY_PANEL);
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
        const int k = panel_hit(SPRAY_DIALOG, px, py);
        if (k == SIZE_MINUS) step(&spraysize, -1, 2, 64, SPRAY_SIZE_Y);
        if (k == SIZE_PLUS) step(&spraysize, +1, 2, 64, SPRAY_SIZE_Y);
        if (k == DELAY_MINUS) step(&spraydelay, -1, 0, 64, SPRAY_DELAY_Y);
        if (k == DELAY_PLUS) step(&spraydelay, +1, 0, 64, SPRAY_DELAY_Y);
        ok = k == OK_BUTTON;
        if (rightalone(pbut))
            wretrace();
        else
            noclick();
        mon();
    }
    moff();
    panel_close(SPRAY_DIALOG);
    mon();
    noclick();
}
