// The dispatcher: the magnified grid, the view, the slot controls, the
// colour areas, the tool grid and the number fields.
#include "editor/sprdispatch.h"

#include <cstdio>
#include <cstdlib>

#include "editor/sprani.h"
#include "editor/sprclip.h"
#include "editor/sprcolor.h"
#include "editor/sprcommon.h"
#include "editor/sprcopy.h"
#include "editor/sprcursor.h"
#include "editor/sprdialog.h"
#include "editor/sprdoc.h"
#include "editor/sprdraw.h"
#include "editor/sprfiles.h"
#include "editor/sprflip.h"
#include "editor/sprgrid.h"
#include "editor/sprhelp.h"
#include "editor/sprhist.h"
#include "editor/sprlayout.h"
#include "editor/sprmacro.h"
#include "editor/sprmain.h"
#include "editor/sprpics.h"
#include "editor/sprreach.h"
#include "editor/sprrota.h"
#include "editor/sprscreen.h"
#include "editor/sprsetup.h"
#include "editor/sprslots.h"
#include "editor/sprspray.h"
#include "editor/sprtext.h"
#include "editor/sprtooltable.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/wbutt.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"
#include "toolkit/wstring.h"
#include "toolkit/wtext.h"

// ---- the magnified grid ----

static void gridtool(int16_t x, int16_t y) {
    // The grid's routines take the click relative to the grid's first cell.
    const int16_t gx = int16_t(x - GRID_X), gy = int16_t(y - GRID_Y);
    const tool_row& t = rowoftool(tool);
    if (t.frameoff) erasecross();
    if (t.grid) t.grid(gx, gy);
    drawcross();
}

// ---- the actual-size view: dragging a corner of the displayed region ----

// Screen x and y of region column c and row r.
static int16_t columnx(int c) { return int16_t(VIEW_X - 1 + c); }
// Region rows count from 1: row 1 lies on VIEW_Y itself, and row 0, the origin the drag subtracts,
// is the line above it.
static int16_t rowy(int r) { return int16_t(VIEW_Y - 1 + r); }

// Moves the corner chosen by the corner buttons: 2 drags (rx, ry), otherwise (sx, sy) moves. The
// pointer is confined between the fixed corner and the far edge of the view, so the region keeps
// at least one pixel each way. The click position is ignored because readmouse refreshes px and py
// on every pass.
static void cornerdrag(int16_t, int16_t) {
    if (corner == 2)
        msetbounds(columnx(sx), rowy(sy), VIEW.x2, VIEW.y2);
    else
        msetbounds(VIEW.x1, VIEW.y1, columnx(rx), rowy(ry));
    do {
        readmouse();
        moff();
        erasecross();
        // Clamped as the pointer bounds are, so replayed positions keep the
        // corners from crossing as well.
        if (corner == 2) {
            // Turns the screen position into a region column. A pointer at VIEW_X + 9 is 10 right
            // of column 0, so rx becomes 10; with sx at 12 it would stop at 12.
            rx = clampi(px - columnx(0), sx, 64);
            ry = clampi(py - rowy(0), sy, 64);
        } else {
            sx = clampi(px - columnx(0), 1, rx);
            sy = clampi(py - rowy(0), 1, ry);
        }
        // A region only one column or one row across gets no frame on this pass.
        if (sx < rx && sy < ry) drawcross();
        mon();
        writesize();
    } while (pbut & 1);
    // The bounds set above have to be lifted before leaving. The magnified picture is redrawn once
    // here, while during the drag only the frame and the size text keep up.
    freepointer();
    drawsprite();
}

// ---- slot controls ----

static void fetch(int16_t, int16_t) {
    moff();
    flash(FETCH_AREA.r);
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
            flash(FETCH_AREA.r);
            mon();
            return;
        }
        moff();
        erasecross();
        // A sprite without pixels still gets a region of one pixel.
        sx = sy = 1;
        rx = w < 1 ? 1 : w;
        ry = h < 1 ? 1 : h;
        doc_load(b);
        doc_show(DOC_VIEW | DOC_GRID | DOC_FRAME);
        mon();
        writesize();
    }
    noclick();
    moff();
    flash(FETCH_AREA.r);
    mon();
}

static void store(int16_t, int16_t) {
    moff();
    flash(STORE_AREA.r);
    erasecross();
    block b = doc_copyregion();
    drawcross();
    if (!b) {
        // The slot keeps its old sprite; say so instead of storing nothing.
        flash(STORE_AREA.r);
        mon();
        timedmessage("Not enough memory to store!");
        return;
    }
    if (sprites[snum]) wfreeblock(sprites[snum]);
    sprites[snum] = b;
    const rect middle = preview(2);
    wsetcolor(0);
    wbar(middle);
    wputblock(middle.x1, middle.y1, b, 0);
    mon();
    noclick();
    moff();
    flash(STORE_AREA.r);
    mon();
}

static void stepslot(rect button, int step) {
    moff();
    flash(button);
    int n = snum + step;
    if (n > maxsprite) n = maxsprite;
    if (n < 0) n = 0;
    snum = int16_t(n);
    moveslider();
    newsprite();
    mon();
    if (!rightaction(pbut)) noclick();
    moff();
    flash(button);
    mon();
}
static void nextslot(int16_t, int16_t) { stepslot(NEXT_AREA.r, +1); }
static void prevslot(int16_t, int16_t) { stepslot(PREV_AREA.r, -1); }

// Follows the pointer until all buttons are up. The pointer stays hidden throughout, and the knob
// moves in its place.
static void sliderdrag(int16_t, int16_t) {
    msetbounds(SLIDER_BOUNDS);
    moff();
    do {
        readmouse();
        int16_t ns = clampi(px, SLIDER_LEFT, SLIDER_RIGHT);
        // Work is done only when the knob really moves, so pressing it without dragging keeps a
        // slot that lies between two knob positions.
        if (ns != slide) {
            moveknob(ns);
            // Each pixel of travel stands for SLIDER_SLOTS slots: a knob 5 pixels from the left
            // end selects slot 5 * SLIDER_SLOTS. The result is cut to maxsprite, as the last
            // pixels may reach past it.
            int n = (slide - SLIDER_LEFT) * SLIDER_SLOTS;
            if (n < 0) n = 0;
            if (n > maxsprite) n = maxsprite;
            snum = int16_t(n);
            newsprite();
        }
    } while (pbut);
    freepointer();
    mon();
    fullclip();
}

// The four buttons of the scroll column, in the order they are tested, with
// the direction each passes to scrolls.
static const struct {
    hitarea area;
    // Must equal the entry's index plus one, because scrollbutton finds the button again with
    // direction - 1; direction 3 reads entry 2, the left button.
    int16_t direction;
} scrollbuttons[] = {
    {SCROLL_UP_AREA, 1},
    {SCROLL_DOWN_AREA, 2},
    {SCROLL_LEFT_AREA, 3},
    {SCROLL_RIGHT_AREA, 4},
};

int16_t scrolldirection(int16_t x, int16_t y) {
    for (const auto& b : scrollbuttons)
        if (b.area.holds(x, y)) return b.direction;
    return 0;
}

static void scrollbutton(int16_t x, int16_t y) {
    const int16_t dir = scrolldirection(x, y);
    if (!dir) return;
    const rect r = scrollbuttons[dir - 1].area.r;
    moff();
    flash(r);
    erasecross();
    scrolls(dir);
    if (!rightaction(pbut)) noclick();
    drawcross();
    flash(r);
    mon();
}

// Selects which corner of the region a drag in the view will move: 1 for (sx, sy), 2 for (rx, ry).
static void cornerbutton(int16_t which) {
    const rect r = which == 1 ? CORNER1_AREA.r : CORNER2_AREA.r;
    moff();
    flash(r);
    // Keeps the flash on the screen long enough to be seen, since nothing else here takes time.
    delay(200);
    flash(r);
    corner = which;
    drawcornerframes();
    mon();
}
static void corner1(int16_t, int16_t) { cornerbutton(1); }
static void corner2(int16_t, int16_t) { cornerbutton(2); }

// ---- colours ----

static void colourswap(int16_t, int16_t) {
    moff();
    flash(SWAP_AREA.r);
    uint8_t t = col;
    col = col2;
    col2 = t;
    drawcol(1);
    drawcol(2);
    flash(SWAP_AREA.r);
    mon();
    // Without this wait a held button would swap the two colours back again on the next poll.
    noclick();
}

static void paletteedit(int16_t, int16_t) {
    moff();
    flash(PALETTE_EDIT_AREA.r);
    delay(200);
    flash(PALETTE_EDIT_AREA.r);
    mon();
    editcol();
}

static void palettepick(int16_t x, int16_t y) {
    uint8_t c = uint8_t(palettecolour(x, y));
    // Only the left button alone sets col; with both buttons down the colour goes to col2.
    if (pbut == 1)
        col = c;
    else
        col2 = c;
    moff();
    drawcol(pbut == 1 ? 1 : 2);
    mon();
}

static void extracolours() {
    for (int i = 0; i < EXTRA_BOXES; i++) {
        if (!extrahit(i).holds(px, py)) continue;
        if (rightaction(pbut)) {
            noclick();
            int16_t c = choosecolor(int16_t(-(i + 1)), 80);
            if (c >= 0) excol[i] = c;
            moff();
            wsetcolor(uint8_t(excol[i]));
            wbar(extrafill(i));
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
    const tool_row& t = rowoftool(tool);
    showtoolline(tool);
    if (void (*action)() = buttonaction(t, pbut)) action();
    if (t.restores) tool = previous;
}

// Buttons are numbered row by row: with six columns, column 2 of row 3 is 6 * 3 + 2 = 20.
int16_t toolbuttonat(int16_t x, int16_t y) {
    for (int r = 0; r < TOOL_ROWS; r++)
        for (int k = 0; k < TOOL_COLUMNS; k++)
            if (toolhit(k, r).holds(x, y)) return int16_t(TOOL_COLUMNS * r + k);
    return -1;
}

static void toolgrid() {
    moff();
    drawtoolframe(0);
    int16_t previous = tool;
    const int16_t button = toolbuttonat(px, py);
    if (button >= 0) {
        const rect r = toolhit(toolcolumn(button), toolrow(button)).r;
        flash(r);
        tool = int16_t(button + TOOLS_PER_BANK * toolbank);
        if (rowoftool(tool).snapshot) getundo();
        flash(r);
    }
    // A click in a gap runs the current entry again; it runs with the
    // pointer shown, as after a hit.
    mon();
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
    // Called before the edit as well as before the final print, so neither relies on the text
    // settings the other left behind.
    wtextcolor(1);
    wtextbackground(0);
    wtexttransparent(2);
}

// An emptied field reads as 0: the size fields raise that to 1, and the slot field takes it as
// slot 0.
static int fieldnumber() { return atoi(outint); }

static void sizefield(bool width) {
    const int16_t y = width ? WIDTH_Y : HEIGHT_Y;
    moff();
    erasecross();
    wsetcolor(0);
    wbar(width ? WIDTH_EDIT : HEIGHT_EDIT);
    // The size counts both ends: sx 3 and rx 10 show as 8.
    snprintf(outint, sizeof outint, "%i", int(width ? rx - sx + 1 : ry - sy + 1));
    textfieldstate();
    wstring(SIZE_X, y, outint, "0123456789", 2);
    // A typed 99 becomes 64. The field is cleared and printed again below so that it shows the
    // number actually used.
    int16_t n = clampi(fieldnumber(), 1, 64);
    // The region restarts at 1, so columns 3 to 10 become 1 to 8 even when the number is confirmed
    // unchanged.
    if (width) {
        sx = 1;
        rx = n;
    } else {
        sy = 1;
        ry = n;
    }
    wsetcolor(0);
    wbar(width ? WIDTH_TEXT : HEIGHT_TEXT);
    textfieldstate();
    zepprintf(SIZE_X, y, nullptr, "%i", int(n));
    drawsprite();
    newsprite();
    drawcross();
    mon();
}

static void slotfield() {
    moff();
    erasecross();
    wsetcolor(0);
    wbar(SLOT_EDIT);
    snprintf(outint, sizeof outint, "%i", int(snum));
    textfieldstate();
    wstring(SLOT_X, SLOT_Y, outint, "0123456789", 4);
    wsetcolor(0);
    wbar(SLOT_TEXT);
    int n = fieldnumber();
    // No lower limit is needed, as the field accepts digits only; four of them also fit snum.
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
    flash(HELP_BUTTON_FLASH);
    fullclip();
    // The screen is saved with the button flashed, so the restore brings it back that way and the
    // flash further down returns it to normal.
    savescreen();
    onlinehelp();
    moff();
    restorescreen();
    drawsprite();
    newsprite();
    flash(HELP_BUTTON_FLASH);
    mon();
    mon();
}

// The help button and the fields, in the order they are tested.
static const struct {
    hitarea area;
    clickfield what;
} fieldareas[] = {
    {HELP_BUTTON_AREA, clickfield::help},
    {WIDTH_FIELD, clickfield::width},
    {HEIGHT_FIELD, clickfield::height},
    {SLOT_FIELD, clickfield::slot},
};

clickfield fieldat(int16_t x, int16_t y) {
    for (const auto& f : fieldareas)
        if (f.area.holds(x, y)) return f.what;
    return clickfield::none;
}

// The fields follow the pointer itself, not the input event: during a
// replay the pointer is moved to each replayed position.
static void fields() {
    if (!pbut) return;
    int16_t x = mouse.x, y = mouse.y;
    clicklanding(&x, &y);
    switch (fieldat(x, y)) {
    case clickfield::help: helpbutton(); break;
    case clickfield::width: sizefield(true); break;
    case clickfield::height: sizefield(false); break;
    case clickfield::slot: slotfield(); break;
    case clickfield::none: break;
    }
}

int extraboxat(int16_t x, int16_t y) {
    for (int i = 0; i < EXTRA_BOXES; i++)
        if (extrahit(i).holds(x, y)) return i;
    return -1;
}

// ---- entry ----

// The areas a click is tested against, in this order; the first that holds
// it acts.  An area is asked for at each click (the grid and the knob move).
static const struct route {
    clickarea what;
    hitarea (*area)();
    void (*run)(int16_t x, int16_t y);
} routes[] = {
    {clickarea::grid, [] { return gridarea(max, may); }, gridtool},
    {clickarea::view, [] { return VIEW_AREA; }, cornerdrag},
    {clickarea::swap, [] { return SWAP_AREA; }, colourswap},
    {clickarea::palette_edit, [] { return PALETTE_EDIT_AREA; }, paletteedit},
    {clickarea::palette, [] { return PALETTE_AREA; }, palettepick},
    {clickarea::store, [] { return STORE_AREA; }, store},
    {clickarea::next, [] { return NEXT_AREA; }, nextslot},
    {clickarea::previous, [] { return PREV_AREA; }, prevslot},
    {clickarea::fetch, [] { return FETCH_AREA; }, fetch},
    {clickarea::knob, [] { return knobhit(slide); }, sliderdrag},
    {clickarea::scroll, [] { return SCROLL_AREA; }, scrollbutton},
    {clickarea::corner1, [] { return CORNER1_AREA; }, corner1},
    {clickarea::corner2, [] { return CORNER2_AREA; }, corner2},
};

static const route* routeat(int16_t x, int16_t y) {
    for (const route& r : routes)
        if (r.area().holds(x, y)) return &r;
    return nullptr;
}

// Where a click at (x, y) lands: there, or, when the host asks for a
// minimum hit size, at the nearest point of the small area of the main
// screen that the click belongs to (reachhit).  Every area a click of the
// main screen is tested against takes part; the grid does not grow.
void clicklanding(int16_t* x, int16_t* y) {
    const int16_t min = zep_min_hit();
    if (!min) return;
    constexpr int most = int(sizeof routes / sizeof routes[0]) + EXTRA_BOXES + TOOL_COLUMNS * TOOL_ROWS +
                         int(sizeof fieldareas / sizeof fieldareas[0]);
    reacharea areas[most];
    int n = 0;
    for (const route& r : routes) areas[n++] = {r.area(), r.what != clickarea::grid};
    for (int i = 0; i < EXTRA_BOXES; i++) areas[n++] = {extrahit(i), true};
    for (int r = 0; r < TOOL_ROWS; r++)
        for (int k = 0; k < TOOL_COLUMNS; k++) areas[n++] = {toolhit(k, r), true};
    for (const auto& f : fieldareas) areas[n++] = {f.area, true};
    const int k = reachhit(areas, n, *x, *y, min);
    if (k >= 0) reachpoint(areas[k].area, x, y);
}

clickarea chainarea(int16_t x, int16_t y) {
    const route* r = routeat(x, y);
    return r ? r->what : clickarea::none;
}

const char* clickareaname(clickarea a) {
    static const char* const names[] = {"none",  "grid", "view",  "swap",     "palette edit", "palette", "store",
                                        "next", "previous", "fetch", "knob", "scroll",       "corner 1", "corner 2"};
    // Indexed directly by the enumerator's value, so the names have to stay in the order of
    // clickarea, and a new area needs its name at the same place.
    return names[size_t(a)];
}

// The chain for the click of the current input event.  live: the click is
// the pointer's, and the number fields and the help button are tried at the
// live pointer after the rest; a click the program makes elsewhere leaves
// them alone, as the pointer resting on its button would.
static void dispatch(bool live) {
    hist_mark();
    clicklanding(&px, &py);
    if (pbut == 1) drawc = col;
    else if (rightalone(pbut)) drawc = col2;
    const route* r = routeat(px, py);
    if (r) r->run(px, py);
    if (r && r->what == clickarea::grid) return;
    // These run for every click outside the grid, whether an area acted or
    // not, and see the input event as the action left it.
    extracolours();
    if (TOOL_GRID_AREA.holds(px, py) && pbut) toolgrid();
    if (live) fields();
}

// A click's dialogs and sub-screens take the keys typed while they show;
// those they leave are dropped with them, never reaching the main screen.
void checkmouse() {
    const uint64_t typed = zep_keys_typed();
    dispatch(true);
    zep_keys_drop_since(typed);
}

void clickat(int16_t x, int16_t y) {
    const int16_t keepx = px, keepy = py, keepb = pbut;
    px = x;
    py = y;
    pbut = 1;
    const uint64_t typed = zep_keys_typed();
    dispatch(false);
    zep_keys_drop_since(typed);
    px = keepx;
    py = keepy;
    pbut = keepb;
}
