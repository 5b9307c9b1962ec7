// The colour boxes, choosing colours, the palette editor with its sliders,
// blending and copying entries, the picture palette question and remapping
// the sprites to a palette file.
#include "editor/sprcolor.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprdoc.h"
#include "editor/sprdraw.h"
#include "editor/sprinput.h"
#include "editor/sprlayout.h"
#include "editor/sprmain.h"
#include "editor/sprpanel.h"
#include "editor/sprpics.h"
#include "editor/sprscreen.h"
#include "editor/sprslots.h"
#include "editor/sprtooltable.h"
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
    // Inside the box's frame, the number near its top-left.
    const rect box = which == 1 ? LEFT_COLOUR_BOX : RIGHT_COLOUR_BOX;
    const rect inner = {int16_t(box.x1 + 1), int16_t(box.y1 + 1), int16_t(box.x2 - 1), int16_t(box.y2 - 1)};
    moff();
    wsetcolor(c);
    wbar(inner);
    opaquetext();
    zepprintf(int16_t(inner.x1 + 2), int16_t(inner.y1 + 5), nullptr, "%i", int(c));
    mon();
}

static int16_t gridcolour(int16_t x, int16_t y) {
    x = clampi(x, PALETTE_GRID.x1, PALETTE_GRID.x2);
    y = clampi(y, PALETTE_GRID.y1, PALETTE_GRID.y2);
    return clampi(palettecolour(x, y), 0, 255);
}

static void flashswatch(int16_t k) {
    const rect r = swatch(k % PALETTE_COLUMNS, k / PALETTE_COLUMNS);
    const uint8_t colours[3] = {0, 1, uint8_t(k)};
    for (uint8_t c : colours) {
        wsetcolor(c);
        wrectangle(r);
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
        msetbounds(PALETTE_GRID);
        in_color_box = 1;
        moff();
        do {
            readmouse();
            k = gridcolour(px, py);
            flashswatch(k);
            opaquetext();
            zepprintf(x, y, nullptr, "%i%s%s", int(k), k < 100 ? " " : "", k < 10 ? " " : "");
            wsetcolor(uint8_t(k));
            wbar(COLOUR_SAMPLE);
        } while (!pbut);
        freepointer();
        noclick();
        mon();
    } else {
        const int16_t box = clampi(-x - 1, 0, EXTRA_BOXES - 1);
        do {
            readmouse();
            moff();
            k = wgetpixel(clampi(px, 0, 319), clampi(py, 0, 199));
            const uint8_t keep = col2;
            col2 = uint8_t(k);
            drawcol(2);
            col2 = keep;
            wsetcolor(uint8_t(k));
            wbar(extrafill(box));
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

constexpr panel COLOUR_EDITOR = makepanel(COLOUR_CONTROLS, COLOUR_PANEL);
constexpr int SET = controlindex(COLOUR_CONTROLS, "set"), BLEND = controlindex(COLOUR_CONTROLS, "blend"),
              COPY = controlindex(COLOUR_CONTROLS, "copy"), LOAD = controlindex(COLOUR_CONTROLS, "load"),
              SAVE = controlindex(COLOUR_CONTROLS, "save"), EXIT = controlindex(COLOUR_CONTROLS, "exit");
// Channel i's step down, step up and knob.
static int stepdown(int i) { return COLOUR_CHANNEL_CONTROLS * (i - 1); }
static int stepup(int i) { return stepdown(i) + 1; }
static int knob(int i) { return stepdown(i) + 2; }
static_assert(controlindex(COLOUR_CONTROLS, "blue knob") == 3 * COLOUR_CHANNEL_CONTROLS - 1);

// The controls with each knob at its channel's value.
static control shown[std::size(COLOUR_CONTROLS)];
static const panel SHOWN_EDITOR = makepanel(shown, COLOUR_PANEL);
static void placeknobs() {
    for (size_t k = 0; k < std::size(COLOUR_CONTROLS); k++) shown[k] = COLOUR_CONTROLS[k];
    for (int i = 1; i <= 3; i++) shown[knob(i)] = knobat(COLOUR_CONTROLS[knob(i)], val[i]);
}

static void drawknob(int i) { panel_drawface(knobat(COLOUR_CONTROLS[knob(i)], val[i])); }

// Takes the knob away: its area cleared, the track drawn again across it.
static void wipeknob(int i) {
    const rect r = knobat(COLOUR_CONTROLS[knob(i)], val[i]).hit.r;
    const int16_t y = channeltrack(i).y1;
    wsetcolor(0);
    wbar(r);
    wsetcolor(1);
    wline({r.x1, y, r.x2, y});
}

static void showvalue(int i) {
    opaquetext();
    zepprintf(CHANNEL_VALUE_X, int16_t(channely(i) + 1), nullptr, val[i] < 10 ? "%i " : "%i", int(val[i]));
}

// Entry c takes the slider values and goes to the display alone.
static void applyentry(int16_t c) {
    wsetrgb(uint8_t(c), val[1], val[2], val[3], palette);
    wsetpalette(uint8_t(c), uint8_t(c), palette);
}

static void statusline(const char* word, int16_t numberx, int16_t c) {
    moff();
    wsetcolor(0);
    wbar(COLOUR_STATUS);
    opaquetext();
    wouttextxy(STATUS_X, STATUS_Y, nullptr, word);
    zepprintf(numberx, STATUS_Y, nullptr, "%i", int(c));
    mon();
}

static void setupeditor(int16_t c) {
    noclick();
    wsetpalette(0, 255, palette);
    for (int i = 1; i <= 3; i++) val[i] = palette[c * 3 + i - 1];
    placeknobs();
    moff();
    wsetcolor(0);
    wbar(COLOUR_PANEL);
    msetbounds(COLOUR_PANEL);
    wsetcolor(uint8_t(c));
    wbar(COLOUR_SAMPLE);
    wsetcolor(1);
    for (int i = 1; i <= 3; i++) wline(channeltrack(i));
    opaquetext();
    panel_draw(SHOWN_EDITOR);
    for (int i = 1; i <= 3; i++) showvalue(i);
    zepprintf(STATUS_SET_X, STATUS_Y, nullptr, "%i", int(c));
    mon();
}

// Drags the knob of channel i along its track while a button is down.
static void dragknob(int i, int16_t c) {
    const rect track = channeldrag(i);
    msetbounds(track);
    for (;;) {
        moff();
        wclip(COLOUR_DRAG_CLIP);
        wipeknob(i);
        val[i] = clampi(px - track.x1, 0, COLOUR_MAX);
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
    char* name = wfilesel("pal", save ? "Save a palette file" : "Load a palette file", SELECTOR_X, SELECTOR_Y, background, save ? WFILE_SAVE : WFILE_LOAD);
    msetbounds(COLOUR_PANEL);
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
    statusline(word, STATUS_PAIR_X, *c);
    noclick();
    const int16_t a = choosecolor(STATUS_PAIR_X, STATUS_Y);
    if (a < 0) return;
    moff();
    opaquetext();
    wouttextxy(STATUS_X, STATUS_SECOND_Y, nullptr, "to");
    zepprintf(STATUS_PAIR_X, STATUS_SECOND_Y, nullptr, "%i", int(*c));
    mon();
    const int16_t b = choosecolor(STATUS_PAIR_X, STATUS_SECOND_Y);
    if (b < 0) return;
    *c = b;
    operation(a, b);
}

// Steps channel i by delta; the right button repeats ever faster.
static void stepchannel(int i, int delta, int16_t c, int16_t* pause) {
    moff();
    wipeknob(i);
    val[i] = clampi(val[i] + delta, 0, COLOUR_MAX);
    drawknob(i);
    applyentry(c);
    showvalue(i);
    mon();
    if (rightalone(pbut)) {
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
            // Each channel, then the buttons, asks where the pointer is
            // now: a step may have waited for the button to come up.
            for (int i = 1; i <= 3; i++) {
                placeknobs();
                const int k = panel_hit(SHOWN_EDITOR, px, py);
                if (k == stepdown(i))
                    stepchannel(i, -1, c, &pause);
                else if (k == stepup(i))
                    stepchannel(i, +1, c, &pause);
                else if (k == knob(i))
                    dragknob(i, c);
            }
            placeknobs();
            const int k = panel_hit(SHOWN_EDITOR, px, py);
            if (k == SET) {
                statusline("Set", STATUS_SET_X, c);
                noclick();
                const int16_t chosen = choosecolor(STATUS_SET_X, STATUS_Y);
                if (chosen >= 0) c = chosen;
                again = true;
            } else if (k == BLEND) {
                pairoperation("Blend", &c, blendcol);
                again = true;
            } else if (k == COPY) {
                pairoperation("Copy", &c, copycol);
                again = true;
            } else if (k == LOAD) {
                palettefile(false);
                again = true;
            } else if (k == SAVE) {
                palettefile(true);
                again = true;
            } else if (k == EXIT) {
                again = done = true;
            }
        }
    }
    drawsprite();
    freepointer();
    noclick();
}

// ---- the picture palette question ----

constexpr panel REMAP_QUESTION = makepanel(REMAP_CONTROLS, REMAP_BOUNDS);
constexpr int USE_PALETTE = controlindex(REMAP_CONTROLS, "use palette"), REMAP = controlindex(REMAP_CONTROLS, "remap");

void askremap() {
    moff();
    wsetcolor(0);
    wbar(COLOUR_PANEL);
    wtextcolor(255);
    wtexttransparent(0);
    panel_draw(REMAP_QUESTION);
    mon();
    msetbounds(REMAP_QUESTION.bounds);
    for (;;) {
        readmouse();
        if (pbut != 1) continue;
        const int k = panel_hit(REMAP_QUESTION, px, py);
        if (k == USE_PALETTE) {
            memcpy(palette, palr, WPAL_BYTES);
            break;
        }
        if (k == REMAP) {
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
    char* name = wfilesel("pal", "Load a palette file", SELECTOR_X, SELECTOR_Y, background, WFILE_LOAD);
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
        zepprintf(REMAP_COUNT_X, messageliney(1, 0), nullptr, "%4i", int(i));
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
