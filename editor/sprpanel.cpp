// The four calls of a panel.
#include "editor/sprpanel.h"

#include <vector>

#include "editor/sprcommon.h"
#include "editor/sprmain.h"
#include "editor/sprreach.h"
#include "toolkit/device/mouse.h"
#include "toolkit/wbutt.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

void panel_open(const panel& p) {
    savescreen();
    panel_draw(p);
    msetbounds(p.bounds);
}

void panel_draw(const panel& p) {
    for (int i = 0; i < p.count; i++) panel_drawface(p.controls[i]);
    for (int i = 0; i < p.count; i++) panel_drawlabel(p.controls[i]);
}

void panel_drawface(const control& c) {
    if (c.face.x2 < c.face.x1) return;
    if (c.image)
        wputblock(c.face.x1, c.face.y1, sprtools[c.image], 0);
    else
        wbutt(c.face);
}

void panel_drawlabel(const control& c) {
    if (!c.label) return;
    const bool clipped = c.clip.x2 >= c.clip.x1;
    if (clipped) wclip(c.clip);
    wouttextxy(c.lx, c.ly, nullptr, c.label);
    if (clipped) fullclip();
}

int panel_hit(const panel& p, int16_t x, int16_t y) {
    for (int i = 0; i < p.count; i++)
        if (p.controls[i].hit.r.x2 >= p.controls[i].hit.r.x1 && p.controls[i].hit.holds(x, y)) return i;
    const int16_t min = zep_min_hit();
    if (!min) return -1;
    std::vector<reacharea> areas;
    for (int i = 0; i < p.count; i++) areas.push_back({p.controls[i].hit, true});
    return reachhit(areas.data(), p.count, x, y, min);
}

int panel_hit_held(const panel& p, int16_t x, int16_t y) {
    return panel_hit(p, clampi(x, p.bounds.x1, p.bounds.x2), clampi(y, p.bounds.y1, p.bounds.y2));
}

void panel_close(const panel&) {
    restorescreen();
    freepointer();
}
