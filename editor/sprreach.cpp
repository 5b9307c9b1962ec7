// Hit areas grown to the host's minimum hit size.
#include "editor/sprreach.h"

namespace {

bool none(rect h) { return h.x2 < h.x1 || h.y2 < h.y1; }

// How far (x, y) lies outside h, squared.
long long distance2(rect h, int x, int y) {
    const long long dx = x < h.x1 ? h.x1 - x : x > h.x2 ? x - h.x2 : 0;
    const long long dy = y < h.y1 ? h.y1 - y : y > h.y2 ? y - h.y2 : 0;
    return dx * dx + dy * dy;
}

// h widened and heightened to at least min, centred.
rect grown(rect h, int min) {
    rect g = h;
    if (const int w = h.x2 - h.x1 + 1; w < min) {
        g.x1 = int16_t(h.x1 - (min - w) / 2);
        g.x2 = int16_t(h.x2 + (min - w) - (min - w) / 2);
    }
    if (const int t = h.y2 - h.y1 + 1; t < min) {
        g.y1 = int16_t(h.y1 - (min - t) / 2);
        g.y2 = int16_t(h.y2 + (min - t) - (min - t) / 2);
    }
    return g;
}

}  // namespace

int reachhit(const reacharea* areas, int n, int x, int y, int min) {
    if (min <= 0) return -1;
    int nearest = -1;
    long long best = 0;
    bool tie = false;
    for (int i = 0; i < n; i++) {
        const rect h = areas[i].area.held();
        if (none(h)) continue;
        const long long d = distance2(h, x, y);
        if (d == 0) return -1;
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
            tie = false;
        } else if (d == best) {
            tie = true;
        }
    }
    if (nearest < 0 || tie || !areas[nearest].grows) return -1;
    return inside(grown(areas[nearest].area.held(), min), x, y) ? nearest : -1;
}

void reachpoint(hitarea a, int16_t* x, int16_t* y) {
    const rect h = a.held();
    if (none(h)) return;
    if (*x < h.x1) *x = h.x1;
    if (*x > h.x2) *x = h.x2;
    if (*y < h.y1) *y = h.y1;
    if (*y > h.y2) *y = h.y2;
}
