// The cell plotter of the magnified grid, the pencil and the spray.
#include "editor/sprdraw.h"

#include "editor/sprmacro.h"
#include "editor/sprscreen.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"

int16_t spraysize = 6;
int16_t spraydelay = 0;

static uint32_t sprayrng = 1;

void sprayseed(uint32_t seed) { sprayrng = seed; }

int32_t sprayrandom() {
    sprayrng = sprayrng * 1103515245u + 12345u;
    return int32_t((sprayrng >> 16) & 0x7FFF);
}

void plotbig(int16_t x, int16_t y, int16_t mode) {
    if (x < 0 || y < 0 || x > rx - sx || y > ry - sy) return;
    int ex = sx - 1 + x, ey = sy - 1 + y;
    uint8_t c = mode == PLOT_RESTORE ? spr[ex * 64 + ey] : drawc;
    wsetcolor(c);
    int16_t x1 = int16_t(2 + mag * x), y1 = int16_t(2 + mag * y);
    wbar(x1, y1, int16_t(x1 + mag - 1), int16_t(y1 + mag - 1));
    wputpixel(int16_t(236 + ex), int16_t(2 + ey));
    if (mode == PLOT_DRAW) spr[ex * 64 + ey] = drawc;
}

void pencildot() {
    moff();
    int16_t a = int16_t(px / mag), b = int16_t(py / mag);
    if (a < 0) a = 0;
    if (b < 0) b = 0;
    wsetcolor(drawc);
    plotbig(a, b, PLOT_DRAW);
    mon();
}

void spraydot() {
    moff();
    int16_t size = spraysize < 1 ? 1 : spraysize;
    int16_t a = int16_t(px / mag), b = int16_t(py / mag);
    a = int16_t(a + sprayrandom() % size - size / 2);
    b = int16_t(b + sprayrandom() % size - size / 2);
    if (a < 0) a = 0;
    if (b < 0) b = 0;
    wsetcolor(drawc);
    plotbig(a, b, PLOT_DRAW);
    // The pause grows with the setting; delay keeps the display and input alive.
    if (spraydelay > 0) delay(uint32_t(spraydelay));
    mon();
}
