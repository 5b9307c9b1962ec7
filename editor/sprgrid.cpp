// The grid grab dialog, the grid view and the grab.
#include "editor/sprgrid.h"

#include <cstdio>
#include <cstdlib>

#include "editor/sprcommon.h"
#include "editor/sprinput.h"
#include "editor/sprmain.h"
#include "editor/sprpanel.h"
#include "editor/sprscreen.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/wbutt.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"
#include "toolkit/wstring.h"
#include "toolkit/wtext.h"

int32_t gridvars[GRID_VARS] = {16, 16, 20, 12, 1, 1, 0, 0};
const char numbers[] = "0123456789";

constexpr panel GRID_DIALOG = makepanel(GRID_CONTROLS, GRID_PANEL);
constexpr int VIEW_BUTTON = controlindex(GRID_CONTROLS, "view"), GRAB_BUTTON = controlindex(GRID_CONTROLS, "grab"),
              EXIT_BUTTON = controlindex(GRID_CONTROLS, "exit");

static void textstate() {
    wtextcolor(255);
    wtextbackground(254);
    wtexttransparent(2);
}

static void valuebox(int k) { wbutt(GRID_CONTROLS[GRID_FIRST_FIELD + k].face); }

static void printvalue(int k) {
    textstate();
    zepprintf(210, int16_t(gridfieldy(k) + 1), nullptr, "%i", int(gridvars[k]));
}

void gridmenu() {
    moff();
    fullclip();
    textstate();
    panel_draw(GRID_DIALOG);
    for (int k = 0; k < GRID_VARS; k++) printvalue(k);
    mon();
}

void performgrid(int16_t mode) {
    wsetcolor(1);
    const int32_t w = gridvars[0], h = gridvars[1], cols = gridvars[2], rows = gridvars[3];
    const int32_t stepx = w + gridvars[4] - 1, stepy = h + gridvars[5] - 1;
    int32_t slot = snum;
    for (int32_t r = 0; r < rows; r++) {
        const int32_t y = gridvars[7] + r * stepy;
        for (int32_t q = 0; q < cols; q++) {
            const int32_t x = gridvars[6] + q * stepx;
            // A cell without width or height holds nothing to show or cut.
            const bool empty = w <= 0 || h <= 0;
            if (mode == 1 && !empty) {
                wrectangle(int16_t(x), int16_t(y), int16_t(x + w - 1), int16_t(y + h - 1));
            } else if (mode == 2) {
                if (!empty && x >= 0 && y >= 0 && x + w - 1 < 320 && y + h - 1 < 200) {
                    block b = wnewblock(int16_t(x), int16_t(y), int16_t(x + w - 1), int16_t(y + h - 1));
                    // Out of memory: the slot keeps its sprite.
                    if (b) {
                        if (sprites[slot]) wfreeblock(sprites[slot]);
                        sprites[slot] = b;
                    }
                }
                if (slot < SPR_LASTSLOT) slot++;
            }
        }
    }
}

// Waits until no button is down, through the input event.
static void waitrelease() {
    while (pbut && !zep_quit_requested) readmouse();
}

static void editvalue(int k) {
    moff();
    valuebox(k);
    char text[8];
    snprintf(text, sizeof text, "%i", int(gridvars[k]));
    textstate();
    wstring(210, int16_t(gridfieldy(k) + 1), text, numbers, 2);
    int32_t v = atoi(text);
    if (v < 0) v = 0;
    if (k <= 1 && v > 64) v = 64;
    gridvars[k] = v;
    valuebox(k);
    printvalue(k);
    mon();
}

// The line of help names the slots a grab fills: from the current one on,
// one a cell, never past the last slot.
static void gridline() {
    const int64_t cells = int64_t(gridvars[2]) * gridvars[3];
    char text[64];
    if (cells <= 0)
        snprintf(text, sizeof text, "Grid grab: the grid has no cells");
    else
        snprintf(text, sizeof text, "Grid grab into slots %d-%d", int(snum),
                 int(snum + cells - 1 < SPR_LASTSLOT ? snum + cells - 1 : SPR_LASTSLOT));
    zep_status_text(text);
}

static void showpage() {
    fullclip();
    wputblock(0, 0, clipboard, 0);
}

static void backtodialog() {
    restorescreen();
    gridmenu();
}

void sprgrid() {
    gridmenu();
    gridline();
    waitrelease();
    mon();
    bool done = false;
    while (!done) {
        readmouse();
        if (zep_quit_requested) break;
        if (!(pbut & 1)) continue;
        // The controls follow the pointer itself, asked again after each
        // field edited (the pointer may have moved while typing).
        for (int k = 0; k < GRID_VARS; k++)
            if (panel_hit(GRID_DIALOG, mouse.x, mouse.y) == GRID_FIRST_FIELD + k) {
                editvalue(k);
                gridline();
            }
        const int hit = panel_hit(GRID_DIALOG, mouse.x, mouse.y);
        if (hit == VIEW_BUTTON) {
            moff();
            showpage();
            performgrid(1);
            zep_status_text("Grid grab: the grid on the picture page; a click returns");
            waitrelease();
            do readmouse();
            while (!(pbut & 1) && !zep_quit_requested);
            waitrelease();
            backtodialog();
            gridline();
            mon();
        } else if (hit == GRAB_BUTTON) {
            moff();
            showpage();
            performgrid(2);
            backtodialog();
            mon();
            waitrelease();
        } else if (hit == EXIT_BUTTON) {
            done = true;
        }
    }
}
