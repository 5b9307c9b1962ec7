// The colour boxes, choosing colours, the palette editor with its sliders,
// blending and copying entries, the picture palette question and remapping
// the sprites to a palette file.
#include "editor/sprcolor.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprdoc.h"
#include "editor/sprdraw.h"
#include "editor/sprinput.h"
#include "editor/sprlayout.h"
#include "editor/sprmain.h"
#include "editor/sprpics.h"
#include "editor/sprscreen.h"
#include "editor/sprslots.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/video.h"
#include "toolkit/formats/libr.h"
#include "toolkit/wbutt.h"
#include "toolkit/wfile.h"
#include "toolkit/wline.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

int16_t in_color_box = 0;
int16_t val[4];

static void opaquetext() {
    wtextcolor(1);
    wtextbackground(0);
    wtexttransparent(2);
}

// Loads a palette file without ending the program when it cannot be read;
// false leaves pal as it was.
static bool loadpalettefile(const char* name, uint8_t* pal) {
    std::vector<uint8_t> data;
    if (!zep_loadfile(name, data)) return false;
    wloadpalette(name, pal);
    return true;
}

// ---- colour boxes and the palette grid ----

void drawcol(int16_t which) {
    uint8_t c = which == 1 ? col : col2;
    int16_t x = which == 1 ? 3 : 84;
    moff();
    wsetcolor(c);
    wbar(x, 173, int16_t(x + 28), 191);
    opaquetext();
    zepprintf(int16_t(x + 2), 178, nullptr, "%i", int(c));
    mon();
}

static int16_t gridcolour(int16_t x, int16_t y) {
    x = clampi(x, 2, 97);
    y = clampi(y, 133, 164);
    return clampi((x - 2) / 3 + 32 * ((y - 133) / 4), 0, 255);
}

static void flashswatch(int16_t k) {
    int16_t x = int16_t(2 + 3 * (k % 32)), y = int16_t(133 + 4 * (k / 32));
    const uint8_t colours[3] = {0, 1, uint8_t(k)};
    for (uint8_t c : colours) {
        wsetcolor(c);
        wrectangle(x, y, int16_t(x + 2), int16_t(y + 3));
        wretrace();
    }
}

void highlight_color() {
    int k = palettecolour(px, py);
    if (k < 0 || k > 255) return;
    flashswatch(int16_t(k));
}

int16_t choosecolor(int16_t x, int16_t y) {
    int16_t k = 0;
    if (x > 0) {
        msetbounds(2, 133, 97, 164);
        in_color_box = 1;
        moff();
        do {
            readmouse();
            k = gridcolour(px, py);
            flashswatch(k);
            opaquetext();
            zepprintf(x, y, nullptr, "%i%s%s", int(k), k < 100 ? " " : "", k < 10 ? " " : "");
            wsetcolor(uint8_t(k));
            wbar(20, 2, 108, 14);
        } while (!pbut);
        freepointer();
        noclick();
        mon();
    } else {
        const int16_t box = clampi(-x - 1, 0, 6);
        do {
            readmouse();
            moff();
            k = wgetpixel(clampi(px, 0, 319), clampi(py, 0, 199));
            const uint8_t keep = col2;
            col2 = uint8_t(k);
            drawcol(2);
            col2 = keep;
            wsetcolor(uint8_t(k));
            wbar(int16_t(135 + 12 * box), 105, int16_t(146 + 12 * box), 114);
            mon();
        } while (!pbut);
        freepointer();
        noclick();
    }
    in_color_box = 0;
    return pbut == 1 ? k : -1;
}

void which(int16_t gx, int16_t gy) {
    int16_t cx, cy;
    gridcell(gx, gy, &cx, &cy);
    cx = clampi(cx, 0, rx - sx);
    cy = clampi(cy, 0, ry - sy);
    const uint8_t c = doc_at(sx - 1 + cx, sy - 1 + cy);
    if (pbut == 1)
        col = c;
    else
        col2 = c;
    drawcol(pbut == 1 ? 1 : 2);
}

// ---- palette operations ----

void blendcol(int16_t a, int16_t b) {
    a = clampi(a, 0, 255);
    b = clampi(b, 0, 255);
    if (a > b) {
        int16_t t = a;
        a = b;
        b = t;
    }
    const float n = float(b - a + 1);
    for (int ch = 0; ch < 3; ch++) {
        const int first = palette[a * 3 + ch];
        const float step = float(palette[b * 3 + ch] - first) * (1.0f / n);
        float sum = 0.0f;
        for (int k = 1; k < b - a; k++) {
            sum += step;
            palette[(a + k) * 3 + ch] = uint8_t(int(float(first) + sum));
        }
    }
    wsetpalette(0, 255, palette);
}

void copycol(int16_t a, int16_t b) {
    a = clampi(a, 0, 255);
    b = clampi(b, 0, 255);
    memmove(&palette[b * 3], &palette[a * 3], 3);
    wsetpalette(0, 255, palette);
}

// ---- the palette editor ----

static int16_t trackrow(int i) { return int16_t(10 * i); }

static void drawknob(int i) { wputblock(int16_t(30 + val[i]), int16_t(trackrow(i) + 6), sprtools[IMG_KNOB], 0); }

static void wipeknob(int i) {
    const int16_t v = val[i], r = trackrow(i);
    wsetcolor(0);
    wbar(int16_t(30 + v), int16_t(r + 6), int16_t(35 + v), int16_t(r + 15));
    wsetcolor(1);
    wline(int16_t(30 + v), int16_t(r + 10), int16_t(35 + v), int16_t(r + 10));
}

static void showvalue(int i) {
    opaquetext();
    zepprintf(110, int16_t(trackrow(i) + 7), nullptr, val[i] < 10 ? "%i " : "%i", int(val[i]));
}

// Entry c takes the slider values and goes to the display alone.
static void applyentry(int16_t c) {
    wsetrgb(uint8_t(c), val[1], val[2], val[3], palette);
    wsetpalette(uint8_t(c), uint8_t(c), palette);
}

static void statusline(const char* word, int16_t numberx, int16_t c) {
    moff();
    wsetcolor(0);
    wbar(1, 80, 130, 109);
    opaquetext();
    wouttextxy(10, 80, nullptr, word);
    zepprintf(numberx, 80, nullptr, "%i", int(c));
    mon();
}

static void setupeditor(int16_t c) {
    noclick();
    wsetpalette(0, 255, palette);
    for (int i = 1; i <= 3; i++) val[i] = palette[c * 3 + i - 1];
    moff();
    wsetcolor(0);
    wbar(1, 1, 130, 130);
    msetbounds(1, 1, 130, 130);
    wsetcolor(uint8_t(c));
    wbar(20, 2, 108, 14);
    wputblock(25, 60, sprtools[IMG_SET], 0);
    wputblock(40, 60, sprtools[IMG_COPY], 0);
    wputblock(55, 60, sprtools[IMG_BLEND], 0);
    wputblock(79, 60, sprtools[IMG_LOAD], 0);
    wputblock(94, 60, sprtools[IMG_SAVE], 0);
    wputblock(50, 110, sprtools[IMG_EXIT], 0);
    for (int i = 1; i <= 3; i++) {
        const int16_t r = trackrow(i);
        wsetcolor(1);
        wline(30, int16_t(r + 10), 99, int16_t(r + 10));
        wputblock(21, int16_t(r + 6), sprtools[IMG_MINUS], 0);
        wputblock(99, int16_t(r + 6), sprtools[IMG_PLUS], 0);
        drawknob(i);
        showvalue(i);
    }
    opaquetext();
    wouttextxy(10, 17, nullptr, "R");
    wouttextxy(10, 27, nullptr, "G");
    wouttextxy(10, 37, nullptr, "B");
    wouttextxy(10, 80, nullptr, "Set");
    zepprintf(42, 80, nullptr, "%i", int(c));
    mon();
}

// Drags the knob of channel i along its track while a button is down.
static void dragknob(int i, int16_t c) {
    const int16_t line = int16_t(trackrow(i) + 8);
    msetbounds(30, line, 93, line);
    for (;;) {
        moff();
        wclip(0, 0, 98, 63);
        wipeknob(i);
        val[i] = clampi(px - 30, 0, 63);
        drawknob(i);
        fullclip();
        applyentry(c);
        showvalue(i);
        mon();
        readmouse();
        if (!pbut) break;
    }
    freepointer();
}

// Load (save false) or save a palette file through the file selector.
static void palettefile(bool save) {
    moff();
    savescreen();
    mon();
    freepointer();
    char* name = wfilesel("pal", save ? "Save a palette file" : "Load a palette file", 60, 10, background, save ? WFILE_SAVE : WFILE_LOAD);
    msetbounds(1, 1, 130, 130);
    if (name) {
        if (save) {
            if (!wsavepalette(name, palette)) timedmessage("Could not save the palette!");
        } else if (loadpalettefile(name, palette)) {
            imposeinterfacecolours(palette, false);
            wsetpalette(0, 255, palette);
        } else {
            timedmessage("Could not load the palette!");
        }
        free(name);
    }
    moff();
    restorescreen();
    mon();
    noclick();
}

// Blend or copy: two colours chosen in the palette grid; c becomes the second.
static void pairoperation(const char* word, int16_t* c, void (*operation)(int16_t, int16_t)) {
    statusline(word, 58, *c);
    noclick();
    const int16_t a = choosecolor(58, 80);
    if (a < 0) return;
    moff();
    opaquetext();
    wouttextxy(10, 89, nullptr, "to");
    zepprintf(58, 89, nullptr, "%i", int(*c));
    mon();
    const int16_t b = choosecolor(58, 89);
    if (b < 0) return;
    *c = b;
    operation(a, b);
}

// Steps channel i by delta; the right button repeats ever faster.
static void stepchannel(int i, int delta, int16_t c, int16_t* pause) {
    moff();
    wipeknob(i);
    val[i] = clampi(val[i] + delta, 0, 63);
    drawknob(i);
    applyentry(c);
    showvalue(i);
    mon();
    if (pbut == 2) {
        delay(uint32_t(*pause));
        if (*pause > 0) (*pause)--;
    } else {
        noclick();
    }
}

void editcol() {
    int16_t c = drawc;
    bool done = false;
    while (!done) {
        setupeditor(c);
        int16_t pause = 40;
        bool again = false;
        while (!again) {
            readmouse();
            if (!pbut) {
                pause = 40;
                continue;
            }
            for (int i = 1; i <= 3; i++) {
                const int16_t r = trackrow(i), v = val[i];
                if (clicked({21, int16_t(r + 6), 30, int16_t(r + 15)}))
                    stepchannel(i, -1, c, &pause);
                else if (clicked({99, int16_t(r + 6), 109, int16_t(r + 15)}))
                    stepchannel(i, +1, c, &pause);
                else if (clicked({int16_t(30 + v), int16_t(r + 6), int16_t(35 + v), int16_t(r + 15)}))
                    dragknob(i, c);
            }
            if (clicked({25, 60, 40, 75})) {
                statusline("Set", 42, c);
                noclick();
                const int16_t k = choosecolor(42, 80);
                if (k >= 0) c = k;
                again = true;
            } else if (clicked({55, 60, 78, 75})) {
                pairoperation("Blend", &c, blendcol);
                again = true;
            } else if (clicked({40, 60, 56, 75})) {
                pairoperation("Copy", &c, copycol);
                again = true;
            } else if (clicked({79, 60, 94, 75})) {
                palettefile(false);
                again = true;
            } else if (clicked({94, 60, 109, 75})) {
                palettefile(true);
                again = true;
            } else if (clicked({50, 110, 70, 125})) {
                again = done = true;
            }
        }
    }
    drawsprite();
    freepointer();
    noclick();
}

// ---- the picture palette question ----

void askremap() {
    moff();
    wsetcolor(0);
    wbar(1, 1, 130, 130);
    wbutt(5, 5, 125, 18);
    wbutt(5, 20, 125, 33);
    wtextcolor(255);
    wtexttransparent(0);
    wouttextxy(30, 7, nullptr, "Use Palette");
    wouttextxy(30, 22, nullptr, "Remap PIC");
    mon();
    msetbounds(1, 1, 130, 33);
    for (;;) {
        readmouse();
        if (pbut != 1) continue;
        if (5 < py && py < 18) {
            memcpy(palette, palr, WPAL_BYTES);
            break;
        }
        if (20 < py && py < 33) {
            moff();
            fullclip();
            savescreen();
            wputblock(0, 0, clipboard, 0);
            wremap(palr, nullptr, palette);
            screentoblock(clipboard);
            restorescreen();
            mon();
            break;
        }
    }
    pbut = 0;
    noclick();
    imposeinterfacecolours(palette, true);
    wsetpalette(0, 255, palette);
    freepointer();
}

// ---- remapping the sprites ----

void remap_sprites() {
    moff();
    fullclip();
    savescreen();
    mon();
    freepointer();
    char* name = wfilesel("pal", "Load a palette file", 60, 10, background, WFILE_LOAD);
    if (!name) {
        moff();
        restorescreen();
        mon();
        return;
    }
    uint8_t fresh[WPAL_BYTES];
    memcpy(fresh, palette, sizeof fresh);
    if (!loadpalettefile(name, fresh)) {
        free(name);
        moff();
        restorescreen();
        mon();
        timedmessage("Could not load the palette!");
        return;
    }
    wsetpalette(0, 255, fresh);
    moff();
    restorescreen();
    mon();
    messagebox("Remapping Sprites:      ");
    for (int32_t i = 0; i <= maxsprite && i < SPR_SLOTS; i++) {
        if (!sprites[i]) continue;
        wremap(palette, sprites[i], fresh);
        moff();
        wtextcolor(255);
        wtextbackground(254);
        wtexttransparent(2);
        zepprintf(210, 94, nullptr, "%4i", int(i));
        mon();
    }
    wreadpalette(0, 255, palette);
    wsetpalette(0, 255, palette);
    moff();
    restorescreen();
    mon();
    free(name);
    restoremouseshape();
}
