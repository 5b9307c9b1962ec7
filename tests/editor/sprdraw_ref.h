// Cell sets of the grid rasterisers worked out from the rules they follow,
// for the unit and end-to-end tests of the drawing tools.
#pragma once
#include <set>
#include <utility>
#include <vector>

namespace drawref {

using cellset = std::set<std::pair<int, int>>;

// The line steps its minor coordinate to the nearest whole cell of the ideal
// line, a half rounding away from the start; exact diagonals count as
// y-major (which makes no difference to their cells).
inline cellset idealline(int x1, int y1, int x2, int y2) {
    const int a = x2 > x1 ? x2 - x1 : x1 - x2, b = y2 > y1 ? y2 - y1 : y1 - y2;
    const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    cellset s;
    if (a == 0 && b == 0) return {{x1, y1}};
    if (a > b)
        for (int j = 0; j <= a; j++) s.insert({x1 + sx * j, y1 + sy * ((2 * b * j + a) / (2 * a))});
    else
        for (int j = 0; j <= b; j++) s.insert({x1 + sx * ((2 * a * j + b) / (2 * b)), y1 + sy * j});
    return s;
}

// The midpoint walk of the ellipse, step by step as the rasteriser is
// defined, collecting the quadrant points (x, y) it visits.
inline std::vector<std::pair<int, int>> midpointwalk(long rx, long ry) {
    std::vector<std::pair<int, int>> pts;
    const long a2 = rx * rx, b2 = ry * ry;
    long x = 0, y = ry, px = 0, py = 2 * a2 * ry, p = b2 - a2 * ry + a2 / 4;
    if (py > 0)
        for (;;) {
            if (p > 0) y -= 1, py -= 2 * a2, p -= py;
            x += 1, px += 2 * b2, p += b2 + px;
            pts.push_back({int(x), int(y)});
            if (px >= py) break;
        }
    p += ((3 * (a2 - b2)) / 2 - (px + py)) / 2;
    if (y > 0)
        for (;;) {
            if (p < 0) x += 1, px += 2 * b2, p += b2 + px;
            y -= 1, py -= 2 * a2, p += a2 - py;
            pts.push_back({int(x), int(y)});
            if (y == 0) break;
        }
    return pts;
}

inline cellset idealellipse(int xc, int yc, int rx, int ry, bool filled) {
    cellset s = {{xc, yc - ry}, {xc, yc + ry}, {xc - rx, yc}, {xc + rx, yc}};
    // A filled ellipse without height is its centre row.
    if (filled && ry == 0)
        for (int i = xc - rx; i <= xc + rx; i++) s.insert({i, yc});
    for (auto [x, y] : midpointwalk(rx, ry))
        for (int sy : {-1, 1}) {
            if (filled)
                for (int i = xc - x; i <= xc + x; i++) s.insert({i, yc + sy * y});
            else
                s.insert({xc - x, yc + sy * y}), s.insert({xc + x, yc + sy * y});
        }
    return s;
}

// The four edges of a box.
inline cellset idealbox(int x1, int y1, int x2, int y2) {
    cellset s;
    for (auto& e : {idealline(x1, y1, x2, y1), idealline(x1, y1, x1, y2), idealline(x2, y1, x2, y2),
                    idealline(x1, y2, x2, y2)})
        s.insert(e.begin(), e.end());
    return s;
}

}  // namespace drawref
