// Editor state, the screen layout and the routines that keep the screen in
// step with the state.
#include "editor/sprscreen.h"

#include <cstring>

#include "editor/sprcolor.h"
#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprdoc.h"
#include "editor/sprlayout.h"
#include "editor/sprmain.h"
#include "editor/sprtooltable.h"
#include "toolkit/device/mouse.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/wbutt.h"
#include "toolkit/wline.h"
#include "toolkit/wresize.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

block sprites[SPR_SLOTS];
int32_t maxsprite = SPR_LASTSLOT;
int16_t snum = 0;
int16_t slide = 200;
int16_t oldslide = 200;
int16_t corner = 2;
uint8_t col = 1, col2 = 0, drawc = 1;
int16_t excol[8];
int16_t tool = 0;
int16_t toolbank = 0;
int16_t coloroff = 0;
block undo = nullptr;
char* fname = nullptr;
char outint[8];

void spr_reset_state() {
    for (block& b : sprites) b = nullptr;
    maxsprite = SPR_LASTSLOT;
    snum = 0;
    slide = oldslide = SLIDER_LEFT;
    doc_reset();
    corner = 2;
    col = 1;
    col2 = 0;
    drawc = 1;
    for (int i = 0; i < 8; i++) excol[i] = int16_t(i);
    tool = 0;
    toolbank = 0;
    undo = nullptr;
    fname = nullptr;
    memset(outint, 0, sizeof outint);
}

static void writeslot() {
    wsetcolor(0);
    wbar(SLOT_TEXT);
    zepprintf(SLOT_X, SLOT_Y, nullptr, "%i", int(snum));
}

void newsprite() {
    moff();
    for (int i = 1; i <= PREVIEWS; i++) {
        int k = snum + i - 2;
        const rect box = preview(i);
        const int16_t tx = int16_t(box.x1 + PREVIEW_TEXT_DX), ty = int16_t(box.y1 + PREVIEW_TEXT_DY);
        wclip(box);
        wsetcolor(0);
        wbar(box);
        wtextcolor(1);
        wtextbackground(0);
        wtexttransparent(2);
        if (k < 0 || k > SPR_LASTSLOT) {
            // A cross one pixel short of the right edge.
            const int16_t right = int16_t(box.x2 - 1);
            wsetcolor(1);
            wline(box.x1, box.y1, right, box.y2);
            wline(right, box.y1, box.x1, box.y2);
        } else if (!sprites[k]) {
            wouttextxy(tx, ty, nullptr, "EMPTY");
        } else {
            block b = sprites[k];
            int16_t w = wgetblockwidth(b), h = wgetblockheight(b);
            if (w >= 65 || h >= 65) {
                wresize(box.x1, box.y1, box.x2, box.y2, b, 0);
                zepprintf(tx, ty, nullptr, "%ix%i", int(w), int(h));
            } else {
                wputblock(box.x1, box.y1, b, 0);
            }
        }
    }
    fullclip();
    wtextcolor(1);
    wtextbackground(0);
    wtexttransparent(2);
    writeslot();
    // The slot the onion skin shows may have changed with the current one.
    doc_onionchanged();
    mon();
}

void getbuttons() {
    wloadsprites(palette, "sprite2.bin", sprtools, 0, 79);
}

void freebuttons() {
    wfreesprites(sprtools, 0, 79);
    if (undo) {
        wfreeblock(undo);
        undo = nullptr;
    }
}

void drawtoolicons() {
    for (int r = 0; r < TOOL_ROWS; r++)
        for (int k = 0; k < TOOL_COLUMNS; k++) {
            wsetcolor(0);
            wbar(toolbutton(k, r));
            wputblock(toolicon_x(k), toolicon_y(r), sprtools[rowoftool(toolat(k, r, toolbank)).icon], 0);
        }
}

void drawtoolframe(uint8_t colour) {
    wsetcolor(colour);
    wrectangle(toolbutton(toolcolumn(tool), toolrow(tool)));
}

void makebuttons() {
    drawtoolicons();
    wputblock(MOUSE_IMAGE_X, MOUSE_IMAGE_Y, sprtools[IMG_MOUSE], 1);
    wputblock(PALETTE_EDIT_X, PALETTE_EDIT_Y, sprtools[IMG_PALETTE_EDIT], 0);
    wsetcolor(255);
    varrow(MOUSE_LEFT_ARROW);
    varrow(MOUSE_RIGHT_ARROW);
    wbutt(LEFT_COLOUR_BOX);
    wbutt(RIGHT_COLOUR_BOX);
    drawcol(1);
    drawcol(2);
}

void getundo() {
    moff();
    if (undo) wfreeblock(undo);
    erasecross();
    undo = doc_copy();
    drawcross();
    mon();
}

void putundo() {
    moff();
    erasecross();
    if (undo) doc_load(undo);
    doc_show(DOC_VIEW | DOC_GRID);
    drawcross();
    mon();
    noclick();
}

void drawknob() {
    const rect k = knob(slide);
    wclip(k);
    wputblock(k.x1, k.y1, sprtools[IMG_KNOB], 0);
    fullclip();
}

void moveknob(int16_t x) {
    wsetcolor(0);
    wbar(knob(slide));
    slide = x;
    drawknob();
}

void moveslider() {
    const int16_t x = int16_t(snum / SLIDER_SLOTS + SLIDER_LEFT);
    if (slide == x) return;
    moff();
    moveknob(x);
    mon();
}

void writesize() {
    moff();
    wtextcolor(1);
    wtextbackground(0);
    wtexttransparent(2);
    zepprintf(SIZE_X, WIDTH_Y, nullptr, "%2i", int(rx - sx + 1));
    zepprintf(SIZE_X, HEIGHT_Y, nullptr, "%2i", int(ry - sy + 1));
    mon();
}

void drawcornerframes() {
    wsetcolor(corner == 1 ? 253 : 0);
    wrectangle(CORNER1_SELECTED);
    wsetcolor(corner == 2 ? 253 : 0);
    wrectangle(CORNER2_SELECTED);
}

void drawscreen() {
    wbutt(SCREEN);
    drawsprite();
    // Actual-size view.
    wsetcolor(1);
    wrectangle(VIEW_FRAME);
    doc_viewback();
    drawcross();
    // Scroll buttons.
    wbutt(SCROLL_UP_BUTTON);
    wbutt(SCROLL_LEFT_BUTTON);
    wbutt(SCROLL_RIGHT_BUTTON);
    wbutt(SCROLL_DOWN_BUTTON);
    wsetcolor(255);
    varrow(SCROLL_UP_ARROW);
    varrow(SCROLL_LEFT_ARROW);
    varrow(SCROLL_RIGHT_ARROW);
    varrow(SCROLL_DOWN_ARROW);
    // Corner buttons.
    wbutt(CORNER1_BUTTON);
    wbutt(CORNER2_BUTTON);
    wsetcolor(1);
    for (const segment& l : CORNER1_MARK) wline(l);
    for (const segment& l : CORNER2_MARK) wline(l);
    drawcornerframes();
    wputblock(HELP_BUTTON_X, HELP_BUTTON_Y, sprtools[IMG_HELP], 0);
    // Size and slot texts.
    wtextcolor(1);
    wtexttransparent(0);
    wouttextxy(LABEL_X, WIDTH_Y, nullptr, "Width :");
    wouttextxy(LABEL_X, HEIGHT_Y, nullptr, "Height:");
    wouttextxy(LABEL_X, SLOT_Y, nullptr, "Slot #");
    writesize();
    writeslot();
    // Tool grid, the mouse colours and the palette-editing button.
    makebuttons();
    drawtoolframe(253);
    // Extra colour boxes.
    wsetcolor(0);
    wbar(EXTRA_STRIP);
    for (int i = 0; i < EXTRA_BOXES; i++) {
        wsetcolor(253);
        wrectangle(extraframe(i));
        wsetcolor(uint8_t(excol[i]));
        wbar(extrafill(i));
    }
    // Slot buttons and the slider.
    wbutt(FETCH_BUTTON);
    wbutt(STORE_BUTTON);
    wbutt(PREV_BUTTON);
    wbutt(NEXT_BUTTON);
    wsetcolor(255);
    varrow(FETCH_ARROW);
    varrow(STORE_ARROW);
    varrow(PREV_ARROW);
    varrow(NEXT_ARROW);
    wsetcolor(0);
    wbar(SLIDER_TRACK);
    drawknob();
    // Preview slots.
    wsetcolor(1);
    for (int i = 1; i <= PREVIEWS; i++) wrectangle(previewframe(i));
    // Palette grid.
    for (int j = 0; j < PALETTE_ROWS; j++)
        for (int i = 0; i < PALETTE_COLUMNS; i++) {
            wsetcolor(uint8_t(PALETTE_COLUMNS * j + i));
            wbar(swatch(i, j));
        }
}
