// The four calls of a panel.
#include "editor/sprpanel.h"

#include "editor/sprcommon.h"
#include "toolkit/wbutt.h"
#include "toolkit/wtext.h"

void panel_open(const panel& p) {
    savescreen();
    panel_draw(p);
    msetbounds(p.bounds);
}

void panel_draw(const panel& p) {
    for (int i = 0; i < p.count; i++)
        if (p.controls[i].face.x2 >= p.controls[i].face.x1) wbutt(p.controls[i].face);
    for (int i = 0; i < p.count; i++)
        if (p.controls[i].label) wouttextxy(p.controls[i].lx, p.controls[i].ly, nullptr, p.controls[i].label);
}

int panel_hit(const panel& p, int16_t x, int16_t y) {
    for (int i = 0; i < p.count; i++)
        if (p.controls[i].hit.r.x2 >= p.controls[i].hit.r.x1 && p.controls[i].hit.holds(x, y)) return i;
    return -1;
}

void panel_close(const panel&) {
    restorescreen();
    freepointer();
}
