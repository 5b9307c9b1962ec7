// The copy sprites dialog.
#include "editor/sprcopy.h"

#include <cstring>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprinput.h"
#include "editor/sprpanel.h"
#include "editor/sprscreen.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

int16_t copyfrom = 0, copyend = 0, copyto = 0;

static int32_t destend() { return int32_t(copyto) + copyend - copyfrom; }

static void dialogtext() {
    wtextcolor(253);
    wtextbackground(254);
    wtexttransparent(2);
}

constexpr panel COPY_DIALOG = makepanel(COPY_CONTROLS, COPY_PANEL);
constexpr int FIRST_MINUS = controlindex(COPY_CONTROLS, "first -"), FIRST_PLUS = controlindex(COPY_CONTROLS, "first +"),
              LAST_MINUS = controlindex(COPY_CONTROLS, "last -"), LAST_PLUS = controlindex(COPY_CONTROLS, "last +"),
              DEST_MINUS = controlindex(COPY_CONTROLS, "destination -"),
              DEST_PLUS = controlindex(COPY_CONTROLS, "destination +"), COPY_BUTTON = controlindex(COPY_CONTROLS, "copy"),
              ABORT_BUTTON = controlindex(COPY_CONTROLS, "abort");

static void writesource() {
    dialogtext();
    zepprintf(COPY_SOURCE_TEXT.x1, COPY_SOURCE_TEXT.y1, nullptr, "%3i   to   %3i", int(copyfrom), int(copyend));
}

static void writedest() {
    dialogtext();
    zepprintf(COPY_DEST_TEXT.x1, COPY_DEST_TEXT.y1, nullptr, "Dest: %i-%i", int(copyto), int(destend()));
}

static void clearline(rect r) {
    wsetcolor(254);
    wbar(r);
}

static void clearboth() {
    clearline(COPY_SOURCE_TEXT);
    clearline(COPY_DEST_TEXT);
}

static void writeboth() {
    writesource();
    writedest();
}

static void drawdialog() {
    dialogtext();
    panel_draw(COPY_DIALOG);
    msetbounds(COPY_DIALOG.bounds);
    writeboth();
}

int16_t docopy() {
    const int32_t d1 = copyto, d2 = destend();
    if (d1 <= copyend && d2 >= copyfrom) {
        wsound(200);
        delay(200);
        nosound();
        return 0;
    }
    for (int32_t k = copyfrom; k <= copyend; k++) {
        const int32_t d = k - copyfrom + copyto;
        if (d < 0 || d > SPR_LASTSLOT) continue;
        if (sprites[d]) wfreeblock(sprites[d]);
        sprites[d] = nullptr;
        block s = sprites[k];
        if (!s) continue;
        const int16_t w = wgetblockwidth(s), h = wgetblockheight(s);
        block c = wallocblock(w, h);
        if (c) memcpy(c, s, 4 + size_t(uint16_t(w)) * size_t(uint16_t(h)));
        sprites[d] = c;
    }
    return 1;
}

void copysprites() {
    moff();
    fullclip();
    drawdialog();
    mon();
    bool finished = false;
    while (!finished && !zep_quit_requested) {
        readmouse();
        if (pbut == 0) continue;
        moff();
        const int k = panel_hit(COPY_DIALOG, px, py);
        if (k == FIRST_MINUS) {
            clearboth();
            if (copyfrom > 0) {
                copyfrom--;
                if (destend() > SPR_LASTSLOT) copyfrom++;
            }
            writeboth();
        }
        if (k == FIRST_PLUS) {
            clearboth();
            if (copyfrom < SPR_LASTSLOT && copyfrom < copyend) copyfrom++;
            writeboth();
        }
        if (k == LAST_MINUS) {
            clearboth();
            if (copyend > 0 && copyend > copyfrom) copyend--;
            writeboth();
        }
        if (k == LAST_PLUS) {
            clearboth();
            if (copyend < SPR_LASTSLOT) {
                copyend++;
                if (destend() > SPR_LASTSLOT) copyend--;
            }
            writeboth();
        }
        if (k == DEST_MINUS) {
            clearline(COPY_DEST_TEXT);
            copyto--;
            if (copyto < 1) copyto = 1;
            writedest();
        }
        if (k == DEST_PLUS) {
            clearline(COPY_DEST_TEXT);
            if (copyto < SPR_LASTSLOT) {
                copyto++;
                if (destend() > SPR_LASTSLOT) copyto--;
            }
            writedest();
        }
        if (k == COPY_BUTTON) {
            docopy();
            finished = true;
        }
        if (k == ABORT_BUTTON) finished = true;
        mon();
        // The left button steps once per click, the right one on every pass.
        if (pbut & 1) noclick();
    }
    freepointer();
    newsprite();
    moff();
}
