// Panels: a dialog's controls as one table (the records are in sprlayout.h)
// and the four calls every dialog makes with it.
#pragma once
#include <cstdint>

#include "editor/sprlayout.h"

struct panel {
    const control* controls;
    int count;
    rect bounds;  // where the pointer stays while the panel is up
};
template <int N>
constexpr panel makepanel(const control (&cs)[N], rect bounds) {
    return {cs, N, bounds};
}

// Saves the screen under the panel, draws it and keeps the pointer on it.
void panel_open(const panel& p);
// Draws every face, then every label in the current text colours.
void panel_draw(const panel& p);
// One control's face (raised, or its image), and its label.
void panel_drawface(const control& c);
void panel_drawlabel(const control& c);
// The first control whose hit area holds (x, y), or -1.  With the host's
// minimum hit size a point near a small control may be that control's
// (reachhit).
int panel_hit(const panel& p, int16_t x, int16_t y);
// panel_hit at (x, y) held to the panel's bounds as the pointer is held
// there: a point that does not come from the pointer (a replayed click)
// answers as the pointer would have.
int panel_hit_held(const panel& p, int16_t x, int16_t y);
// Puts the screen back and frees the pointer.
void panel_close(const panel& p);
