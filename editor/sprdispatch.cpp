// The dispatcher: the magnified grid, the view, the slot controls, the
// colour areas, the tool grid and the number fields.
#include "editor/sprdispatch.h"

#include <cstdio>
#include <cstdlib>

#include "editor/sprani.h"
#include "editor/sprclip.h"
#include "editor/sprcolor.h"
#include "editor/sprcopy.h"
#include "editor/sprcursor.h"
#include "editor/sprdialog.h"
#include "editor/sprdraw.h"
#include "editor/sprfiles.h"
#include "editor/sprflip.h"
#include "editor/sprgrid.h"
#include "editor/sprhelp.h"
#include "editor/sprmacro.h"
#include "editor/sprmain.h"
#include "editor/sprpics.h"
#include "editor/sprrota.h"
#include "editor/sprscreen.h"
#include "editor/sprsetup.h"
#include "editor/sprslots.h"
#include "editor/sprspray.h"
#include "editor/sprtext.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/wbutt.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"
#include "toolkit/wstring.h"
#include "toolkit/wtext.h"

void flash(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { wxorbox(x1, y1, x2, y2, 128); }

static bool inside(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return x1 < px && px < x2 && y1 < py && py < y2;
}

static void savescreen() { wcopyscreen(0, 0, 319, 199, nullptr, 0, 0, background); }
static void restorescreen() { wcopyscreen(0, 0, 319, 199, background, 0, 0, nullptr); }

// Runs a sub-screen over the saved editor screen and puts the screen back,
// with the pointer shown however the sub-screen left it.
static void savedrun(void (*fn)()) {
    moff();
    savescreen();
    mon();
    fn();
    moff();
    restorescreen();
    while (mouse_visibility() < 0) mon();
}

// ---- the magnified grid ----

static void gridtool() {
    if (tool != 0 && tool != 10) erasecross();
    switch (tool) {
    case 0: pencildot(); break;
    case 10: spraydot(); break;
    case 1: doline(); break;
    case 2:
    case 3: dobox(); break;
    case 4:
    case 5:
    case 6:
    case 7: docircle(); break;
    case 8:
    case 9: dopoly(); break;
    case 11: filler(); break;
    case 12: change(); break;
    case 13: which(); break;
    case 14: cut(); break;
    case 15:
        if (blw >= 0 && blh >= 0) paste();
        break;
    default: break;
    }
    drawcross();
}

// ---- the actual-size view: dragging a corner of the displayed region ----

static int16_t clampi(int v, int lo, int hi) { return int16_t(v < lo ? lo : v > hi ? hi : v); }

static void cornerdrag() {
    if (corner == 2)
        msetbounds(int16_t(sx + 235), int16_t(sy + 1), 299, 65);
    else
        msetbounds(236, 2, int16_t(rx + 235), int16_t(ry + 1));
    do {
        readmouse();
        moff();
        erasecross();
        // Clamped as the pointer bounds are, so replayed positions keep the
        // corners from crossing as well.
        if (corner == 2) {
            rx = clampi(px - 235, sx, 64);
            ry = clampi(py - 1, sy, 64);
        } else {
            sx = clampi(px - 235, 1, rx);
            sy = clampi(py - 1, 1, ry);
        }
        if (sx < rx && sy < ry) drawcross();
        mon();
        writesize();
    } while (pbut & 1);
    msetbounds(0, 0, 319, 199);
    drawsprite();
}

// ---- slot controls ----

static void fetch() {
    moff();
    flash(132, 118, 157, 130);
    mon();
    block b = sprites[snum];
    if (b) {
        int16_t w = wgetblockwidth(b), h = wgetblockheight(b);
        if (w > 64 || h > 64) {
            moff();
            savescreen();
            messagebox("Sprite is larger than 64x64!");
            delay(2000);
            moff();
            restorescreen();
            restoremouseshape();
            mon();
            mon();
            noclick();
            moff();
            flash(132, 118, 157, 130);
            mon();
            return;
        }
        moff();
        erasecross();
        // A sprite without pixels still gets a region of one pixel.
        sx = sy = 1;
        rx = w < 1 ? 1 : w;
        ry = h < 1 ? 1 : h;
        wsetcolor(0);
        wbar(236, 2, 299, 65);
        wputblock(236, 2, b, 0);
        getfromscreen();
        drawsprite();
        drawcross();
        mon();
        writesize();
    }
    noclick();
    moff();
    flash(132, 118, 157, 130);
    mon();
}

static void store() {
    moff();
    flash(159, 118, 184, 130);
    erasecross();
    block b = wnewblock(int16_t(sx + 235), int16_t(sy + 1), int16_t(rx + 235), int16_t(ry + 1));
    drawcross();
    if (!b) {
        // The slot keeps its old sprite; say so instead of storing nothing.
        flash(159, 118, 184, 130);
        mon();
        timedmessage("Not enough memory to store!");
        return;
    }
    if (sprites[snum]) wfreeblock(sprites[snum]);
    sprites[snum] = b;
    wsetcolor(0);
    wbar(186, 133, 250, 197);
    wputblock(186, 133, b, 0);
    mon();
    noclick();
    moff();
    flash(159, 118, 184, 130);
    mon();
}

static void stepslot(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int step) {
    moff();
    flash(x1, y1, x2, y2);
    int n = snum + step;
    if (n > maxsprite) n = maxsprite;
    if (n < 0) n = 0;
    snum = int16_t(n);
    moveslider();
    newsprite();
    mon();
    if (!(pbut & 2)) noclick();
    moff();
    flash(x1, y1, x2, y2);
    mon();
}

static void sliderdrag() {
    msetbounds(200, 119, 300, 127);
    moff();
    do {
        readmouse();
        int16_t ns = clampi(px, 200, 300);
        if (ns != slide) {
            wsetcolor(0);
            wbar(slide, 119, int16_t(slide + 3), 127);
            slide = ns;
            wclip(slide, 119, int16_t(slide + 3), 127);
            wputblock(slide, 119, sprtools[67], 0);
            wclip(0, 0, 319, 199);
            int n = (slide - 200) * 20;
            if (n < 0) n = 0;
            if (n > maxsprite) n = maxsprite;
            snum = int16_t(n);
            newsprite();
        }
    } while (pbut);
    msetbounds(0, 0, 319, 199);
    mon();
    wclip(0, 0, 319, 199);
}

static void scrollbutton() {
    int16_t dir = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (inside(301, 2, 317, 19)) dir = 1, x1 = 301, y1 = 2, x2 = 317, y2 = 19;
    else if (inside(301, 48, 317, 64)) dir = 2, x1 = 301, y1 = 48, x2 = 317, y2 = 64;
    else if (inside(300, 20, 310, 47)) dir = 3, x1 = 300, y1 = 20, x2 = 310, y2 = 47;
    else if (inside(309, 20, 317, 47)) dir = 4, x1 = 309, y1 = 20, x2 = 317, y2 = 47;
    if (!dir) return;
    moff();
    flash(x1, y1, x2, y2);
    erasecross();
    scrolls(dir);
    if (!(pbut & 2)) noclick();
    drawcross();
    flash(x1, y1, x2, y2);
    mon();
}

static void cornerbutton(int16_t which) {
    int16_t x1 = which == 1 ? 235 : 269, x2 = which == 1 ? 266 : 300;
    moff();
    flash(x1, 68, x2, 78);
    delay(200);
    flash(x1, 68, x2, 78);
    corner = which;
    drawcornerframes();
    mon();
}

// ---- colours ----

static void colourswap() {
    moff();
    flash(52, 173, 64, 188);
    uint8_t t = col;
    col = col2;
    col2 = t;
    drawcol(1);
    drawcol(2);
    flash(52, 173, 64, 188);
    mon();
    noclick();
}

static void paletteedit() {
    moff();
    flash(102, 134, 116, 164);
    delay(200);
    flash(102, 134, 116, 164);
    mon();
    editcol();
}

static void palettepick() {
    uint8_t c = uint8_t((px - 2) / 3 + ((py - 133) / 4) * 32);
    if (pbut == 1)
        col = c;
    else
        col2 = c;
    moff();
    drawcol(pbut == 1 ? 1 : 2);
    mon();
}

static void extracolours() {
    for (int i = 0; i < 7; i++) {
        if (!(103 < py && py < 116 && 134 + 12 * i <= px && px <= 147 + 12 * i)) continue;
        if (pbut & 2) {
            noclick();
            int16_t c = choosecolor(int16_t(-(i + 1)), 80);
            if (c >= 0) excol[i] = c;
            moff();
            wsetcolor(uint8_t(excol[i]));
            wbar(int16_t(135 + 12 * i), 105, int16_t(146 + 12 * i), 114);
            drawcol(2);
            mon();
        } else if (pbut & 1) {
            col = uint8_t(excol[i]);
            moff();
            drawcol(1);
            mon();
        }
    }
}

// ---- the tool grid ----

void runtool(int16_t previous) {
    bool restore = true;
    switch (tool) {
    case 10:
        if (pbut == 2) setspray();
        restore = false;
        break;
    case 16:
    case 17:
    case 30:
        moff();
        erasecross();
        if (tool == 16) hflip();
        else if (tool == 17) vflip();
        else rotate();
        getfromscreen();
        drawcross();
        mon();
        break;
    case 18: erasedata(); break;
    case 19: delete_slot(); newsprite(); break;
    case 20: insert_slot(); newsprite(); break;
    case 21:
        savedrun(textoptions);
        newsprite();
        restore = false;
        break;
    case 22: loadsavepic(); break;
    case 23: cmd_deleteall(); break;
    case 24: clearpage(); break;
    case 25: putundo(); break;
    case 26: cmd_loadsprites(); break;
    case 27: cmd_savesprites(); break;
    case 28: cmd_quit(); restore = false; break;
    case 29:
    case 59: cmd_switchbank(); restore = false; break;
    case 31: rotatefreehand(); newsprite(); break;
    case 32: resizespr(1); break;
    case 33: resizespr(2); break;
    case 34:
    case 40:
        // The grab leaves the view frame off; spr or the previews follow it.
        getspr();
        if (tool == 34) getfromscreen();
        else newsprite();
        drawcross();
        drawsprite();
        writesize();
        break;
    case 35: putspr(); break;
    case 36:
    case 37:
    case 38:
        savedrun(tool == 36 ? copysprites
                 : tool == 37 ? mouseshapemenu
                              : sprgrid);
        newsprite();
        restore = tool != 36;
        break;
    case 39: remap_sprites(); newsprite(); break;
    case 41: wputlast(); break;
    case 42:
    case 43:
        savedrun(anifiles);
        break;
    case 44: anspr(); break;
    case 45: cmd_shrink(); break;
    case 46: cmd_trim(); break;
    case 47: cmd_trimall(); break;
    case 48: macro_start(); break;
    case 49: macro_stop(); break;
    case 50:
        if (pbut & 2)
            savedrun(set_macro_repeat);
        else if (pbut & 1) {
            macro_replay();
        }
        break;
    case 51: macro_load(); restore = false; break;
    case 52: macro_save(); restore = false; break;
    case 53: cmd_makefont(); break;
    case 54: restore = false; break;
    case 55: titlescreen(); restore = false; break;
    case 56: do_setup(); break;
    case 57: cmd_shell(); restore = false; break;
    case 58: cmd_freememory(); restore = false; break;
    default: restore = false; break;  // drawing tools 0-15 stay current
    }
    if (restore) tool = previous;
}

static void toolgrid() {
    moff();
    drawtoolframe(0);
    int16_t previous = tool;
    bool hit = false;
    for (int r = 0; r < 5; r++)
        for (int k = 0; k < 6; k++) {
            int16_t x1 = int16_t(134 + 15 * k), y1 = int16_t(4 + 20 * r);
            if (!(x1 < px && px < 146 + 15 * k && y1 < py && py < 20 + 20 * r)) continue;
            flash(x1, y1, int16_t(146 + 15 * k), int16_t(20 + 20 * r));
            tool = int16_t(6 * r + k + 30 * toolbank);
            if (tool != 25 && tool != 29 && tool != 59) getundo();
            flash(x1, y1, int16_t(146 + 15 * k), int16_t(20 + 20 * r));
            mon();
            hit = true;
        }
    // A click in a gap runs the current entry again; it runs with the
    // pointer shown, as after a hit.
    if (!hit) mon();
    if (tool != previous) {
        wsound(550);
        delay(5);
        nosound();
    }
    runtool(previous);
    moff();
    drawtoolframe(253);
    mon();
    mon();
    noclick();
}

// ---- the number fields ----

static void textfieldstate() {
    wtextcolor(1);
    wtextbackground(0);
    wtexttransparent(2);
}

static int fieldnumber() { return atoi(outint); }

static void sizefield(bool width) {
    int16_t y = width ? 85 : 93;
    moff();
    erasecross();
    wsetcolor(0);
    wbar(290, y, 305, int16_t(y + 7));
    snprintf(outint, sizeof outint, "%i", int(width ? rx - sx + 1 : ry - sy + 1));
    textfieldstate();
    wstring(290, y, outint, "0123456789", 2);
    int16_t n = clampi(fieldnumber(), 1, 64);
    if (width) {
        sx = 1;
        rx = n;
    } else {
        sy = 1;
        ry = n;
    }
    wsetcolor(0);
    wbar(290, y, 306, int16_t(y + 7));
    textfieldstate();
    zepprintf(290, y, nullptr, "%i", int(n));
    drawsprite();
    newsprite();
    drawcross();
    mon();
}

static void slotfield() {
    moff();
    erasecross();
    wsetcolor(0);
    wbar(282, 101, 305, 108);
    snprintf(outint, sizeof outint, "%i", int(snum));
    textfieldstate();
    wstring(282, 101, outint, "0123456789", 4);
    wsetcolor(0);
    wbar(282, 101, 312, 108);
    int n = fieldnumber();
    if (n > maxsprite) n = maxsprite;
    snum = int16_t(n);
    moveslider();
    drawsprite();
    newsprite();
    drawcross();
    mon();
}

static void helpbutton() {
    moff();
    flash(304, 68, 313, 79);
    wclip(0, 0, 319, 199);
    savescreen();
    onlinehelp();
    moff();
    restorescreen();
    drawsprite();
    newsprite();
    flash(304, 68, 313, 79);
    mon();
    mon();
}

static void fields() {
    if (!pbut) return;
    if (hitbutton(304, 68, 318, 79)) helpbutton();
    else if (hitbutton(290, 85, 306, 93)) sizefield(true);
    else if (hitbutton(290, 93, 306, 101)) sizefield(false);
    else if (hitbutton(290, 101, 306, 108)) slotfield();
}

// ---- entry ----

void checkmouse() {
    px = int16_t(px - 2);
    py = int16_t(py - 2);
    if (pbut == 1) drawc = col;
    else if (pbut == 2) drawc = col2;
    if (px < max && py < may) {
        gridtool();
        return;
    }
    px = int16_t(px + 2);
    py = int16_t(py + 2);

    if (inside(235, 1, 300, 66)) cornerdrag();
    else if (inside(52, 173, 64, 188)) colourswap();
    else if (102 <= px && px <= 116 && 134 <= py && py <= 164) paletteedit();
    else if (inside(1, 132, 97, 165)) palettepick();
    else if (inside(159, 118, 184, 130)) store();
    else if (inside(304, 117, 317, 130)) stepslot(304, 117, 317, 130, +1);
    else if (inside(186, 117, 199, 130)) stepslot(186, 117, 199, 130, -1);
    else if (inside(132, 118, 157, 130)) fetch();
    else if (slide < px && px < slide + 3 && 118 < py && py < 128) sliderdrag();
    else if (inside(301, 2, 317, 64)) scrollbutton();
    else if (inside(235, 68, 266, 78)) cornerbutton(1);
    else if (inside(269, 68, 300, 78)) cornerbutton(2);

    extracolours();
    if (5 < py && py < 100 && 134 < px && px < 221 && pbut) toolgrid();
    fields();
}
