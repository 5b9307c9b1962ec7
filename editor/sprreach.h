// Hit areas for a finger.  When the host asks for a minimum hit size (a
// touch screen), a click that no area holds may still belong to a small
// area near it; without one every area answers as it is.
#pragma once
#include <cstdint>

#include "editor/sprlayout.h"

// One of the areas a click is tested against.  grows: a click near it may
// count (false for an area that a click beside must not reach, such as the
// grid, where it would draw).
struct reacharea {
    hitarea area;
    bool grows;
};

// The one of the n areas that a click at (x, y) belongs to with a minimum
// hit size of min.  A growing area narrower or lower than min reaches out
// to min, centred on itself, over the points nearer to it than to every
// other area, so a grown area never takes a click from a neighbour, and a
// point as near to two areas belongs to neither.  -1 for none, and always
// when min is 0 or an area holds the point (the plain test decides those).
int reachhit(const reacharea* areas, int n, int x, int y, int min);
// Moves (x, y) to the nearest point that area a holds.
void reachpoint(hitarea a, int16_t* x, int16_t* y);
