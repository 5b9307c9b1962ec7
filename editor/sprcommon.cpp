/*
 * Gives the editor's dialogs one shared way to save and restore the screen, and lets layout
 * rectangles, segments and arrows go straight into toolkit calls that take separate coordinates. A
 * dialog calls savescreen before it draws and restorescreen when it closes. There is a single
 * background block, so a second save replaces the first.
 */
#include "editor/sprcommon.h"

#include "editor/sprdialog.h"
#include "editor/sprinput.h"
#include "editor/sprmain.h"
#include "toolkit/device/mouse.h"
#include "toolkit/wbutt.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"

// A null block stands for the visible screen, as source here and as destination in blocktoscreen.
void screentoblock(block b) { wcopyscreen(SCREEN.x1, SCREEN.y1, SCREEN.x2, SCREEN.y2, nullptr, 0, 0, b); }
void blocktoscreen(block b) { wcopyscreen(SCREEN.x1, SCREEN.y1, SCREEN.x2, SCREEN.y2, b, 0, 0, nullptr); }
void savescreen() { screentoblock(background); }
void restorescreen() { blocktoscreen(background); }
void fullclip() { wclip(SCREEN); }
void freepointer() { msetbounds(SCREEN); }

bool clicked(rect r) { return strictly_inside(r, px, py); }

void flash(rect r) { wxorbox(r.x1, r.y1, r.x2, r.y2, 128); }

void wbar(rect r) { wbar(r.x1, r.y1, r.x2, r.y2); }
void wrectangle(rect r) { wrectangle(r.x1, r.y1, r.x2, r.y2); }
void wbutt(rect r) { wbutt(r.x1, r.y1, r.x2, r.y2); }
void wclip(rect r) { wclip(r.x1, r.y1, r.x2, r.y2); }
void msetbounds(rect r) { msetbounds(r.x1, r.y1, r.x2, r.y2); }
block wnewblock(rect r) { return wnewblock(r.x1, r.y1, r.x2, r.y2); }
void wline(segment s) { wline(s.x1, s.y1, s.x2, s.y2); }
void varrow(arrow a) { varrow(a.x1, a.y1, a.x2, a.y2, a.type, a.size); }
