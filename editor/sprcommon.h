// Small helpers the editor's modules share: the screen saved under a
// dialog, the whole-screen clip and pointer bounds, clamping, and the
// toolkit's drawing calls taking the layout's rectangles.
#pragma once
#include <cstdint>

#include "editor/sprlayout.h"
#include "toolkit/zep5.h"

// Copies the visible screen into background, and back: what a dialog does
// around itself.
void savescreen();
void restorescreen();
// The same with another 320x200 block (the picture page).
void screentoblock(block b);
void blocktoscreen(block b);
// Clips drawing to the whole screen.
void fullclip();
// Lets the pointer go anywhere on the screen again.
void freepointer();

// Whether the current input event (px, py) is strictly inside r.
bool clicked(rect r);

// v limited to lo..hi.
constexpr int16_t clampi(long v, long lo, long hi) { return int16_t(v < lo ? lo : v > hi ? hi : v); }

// Flashes a rectangle (exclusive-or with 128); a second call removes it.
void flash(rect r);

void wbar(rect r);
void wrectangle(rect r);
void wbutt(rect r);
void wclip(rect r);
void msetbounds(rect r);
block wnewblock(rect r);
void wline(segment s);
void varrow(arrow a);
