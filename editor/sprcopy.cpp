// The copy sprites dialog.
#include "editor/sprcopy.h"

#include <cstring>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprinput.h"
#include "editor/sprscreen.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/wbutt.h"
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

static void writesource() {
    dialogtext();
    zepprintf(102, 73, nullptr, "%3i   to   %3i", int(copyfrom), int(copyend));
}

static void writedest() {
    dialogtext();
    zepprintf(100, 105, nullptr, "Dest: %i-%i", int(copyto), int(destend()));
}

static void clearline(int16_t y) {
    wsetcolor(254);
    wbar(y == 73 ? 102 : 100, y, 240, int16_t(y + 8));
}

static void clearboth() {
    clearline(73);
    clearline(105);
}

static void writeboth() {
    writesource();
    writedest();
}

// A sign in the built-in set, clipped to the six rows the button holds.
static void sign(int16_t x, int16_t y, int16_t top, const char* s) {
    wclip(0, top, 319, int16_t(top + 5));
    wouttextxy(x, y, nullptr, s);
}

static void drawdialog() {
    wbutt(75, 50, 245, 150);
    msetbounds(75, 50, 245, 150);
    wbutt(80, 130, 155, 145);
    wbutt(165, 130, 240, 145);
    wbutt(110, 64, 125, 71);
    wbutt(110, 83, 125, 90);
    wbutt(195, 64, 210, 71);
    wbutt(195, 83, 210, 90);
    wbutt(147, 96, 172, 103);
    wbutt(147, 115, 172, 122);
    dialogtext();
    sign(114, 65, 65, "-");
    sign(199, 65, 65, "-");
    sign(114, 84, 84, "+");
    sign(199, 84, 84, "+");
    sign(155, 97, 97, "-");
    sign(155, 116, 115, "+");
    fullclip();
    wouttextxy(120, 53, nullptr, "Copy sprites");
    writeboth();
    wouttextxy(105, 134, nullptr, "Copy");
    wouttextxy(185, 134, nullptr, "Abort");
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
        if (clicked({110, 64, 125, 71})) {
            clearboth();
            if (copyfrom > 0) {
                copyfrom--;
                if (destend() > SPR_LASTSLOT) copyfrom++;
            }
            writeboth();
        }
        if (clicked({110, 83, 125, 90})) {
            clearboth();
            if (copyfrom < SPR_LASTSLOT && copyfrom < copyend) copyfrom++;
            writeboth();
        }
        if (clicked({195, 64, 210, 71})) {
            clearboth();
            if (copyend > 0 && copyend > copyfrom) copyend--;
            writeboth();
        }
        if (clicked({195, 83, 210, 90})) {
            clearboth();
            if (copyend < SPR_LASTSLOT) {
                copyend++;
                if (destend() > SPR_LASTSLOT) copyend--;
            }
            writeboth();
        }
        if (148 <= px && px <= 171 && 98 <= py && py <= 102) {
            clearline(105);
            copyto--;
            if (copyto < 1) copyto = 1;
            writedest();
        }
        if (148 <= px && px <= 171 && 116 <= py && py <= 120) {
            clearline(105);
            if (copyto < SPR_LASTSLOT) {
                copyto++;
                if (destend() > SPR_LASTSLOT) copyto--;
            }
            writedest();
        }
        if (clicked({80, 130, 155, 145})) {
            docopy();
            finished = true;
        }
        if (clicked({165, 130, 240, 145})) finished = true;
        mon();
        // The left button steps once per click, the right one on every pass.
        if (pbut & 1) noclick();
    }
    freepointer();
    newsprite();
    moff();
}
