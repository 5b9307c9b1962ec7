// The picture menu and its load and save menus, and placing a picture.
#include "editor/sprpics.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/sprcolor.h"
#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprinput.h"
#include "editor/sprmain.h"
#include "editor/sprscreen.h"
#include "editor/sprslots.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/formats/picture.h"
#include "toolkit/formats/wpictures.h"
#include "toolkit/wbutt.h"
#include "toolkit/wfile.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

uint8_t palr[WPAL_BYTES];

const uint16_t openhand[32] = {
    0xFFFF, 0xFFFF, 0xFEAF, 0xFC07, 0xFC03, 0xFC01, 0xE401, 0xC001,
    0xC001, 0xE001, 0xE001, 0xF001, 0xF003, 0xF807, 0xFE0F, 0xFFFF,
    0x0000, 0x0000, 0x0000, 0x0150, 0x0150, 0x0154, 0x0154, 0x1954,
    0x1D54, 0x0DFC, 0x0DFC, 0x07FC, 0x07F8, 0x01F0, 0x0000, 0x0000,
};
const uint16_t closedhand[32] = {
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFEAF, 0xFC07, 0xE403, 0xC001,
    0xE001, 0xE001, 0xF001, 0xF001, 0xF003, 0xF807, 0xFE0F, 0xFFFF,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0150, 0x0150, 0x1954,
    0x0D54, 0x0DFC, 0x05FC, 0x07FC, 0x07F8, 0x01F0, 0x0000, 0x0000,
};

// One button of a menu: its text, where the text starts, and for the load
// and save menus the file mask, the selector's title and the format.
struct menuentry {
    const char* text;
    int16_t textx;
    const char* mask;
    const char* title;
    const char* ext;
};

static const menuentry picmenu[] = {
    {"Load PIC", 33, nullptr, nullptr, nullptr},
    {"Save PIC", 33, nullptr, nullptr, nullptr},
    {"Load Single", 21, nullptr, nullptr, nullptr},
    {"Save Single", 21, nullptr, nullptr, nullptr},
};
static const menuentry loadmenu[] = {
    {"Load BLK", 35, "BLK", "Load BLK file", "blk"},
    {"Load PAK", 35, "PAK", "Load PAK file", "pak"},
    {"Load PCX", 35, "PCX", "Load PCX file", "pcx"},
    {"Load CEL", 35, "CEL", "Load CEL file", "cel"},
    {"Load BMP", 35, "BMP", "Load BMP file", "bmp"},
    {"Load LBM", 35, "LBM", "Load LBM file", "lbm"},
};
static const menuentry savemenu[] = {
    {"Save BLK", 32, "blk", "Save BLK file", "blk"},
    {"Save PAK", 32, "pak", "Save PAK file", "pak"},
    {"Save PCX", 32, "pcx", "Save PCX file", "pcx"},
    {"Save CEL", 32, "cel", "Save CEL file", "cel"},
    {"Save BMP", 32, "bmp", "Save BMP file", "bmp"},
};
constexpr int16_t CANCEL_ROW = 6;

static void panelbounds() { msetbounds(1, 1, 130, 130); }
static void wholebounds() { freepointer(); }

// Waits until no button is down, polling through the input event so that a
// replayed macro runs through its own release.  The event is the last poll's,
// and the toolkit's dialogs poll through it too.
static void waitrelease() {
    while (pbut && !zep_quit_requested) readmouse();
}

// The panel with a button per entry and CANCEL at the bottom.
static void drawmenu(const menuentry* entries, int count, int16_t cancelx) {
    moff();
    fullclip();
    wsetcolor(0);
    wbar(1, 1, 130, 130);
    wtextcolor(255);
    wtextbackground(254);
    wtexttransparent(0);
    for (int k = 0; k <= count; k++) {
        const int row = k < count ? k : CANCEL_ROW;
        const int16_t y = int16_t(5 + 15 * row);
        wbutt(5, y, 125, int16_t(y + 13));
        if (k < count)
            wouttextxy(entries[k].textx, int16_t(y + 2), nullptr, entries[k].text);
        else
            wouttextxy(cancelx, int16_t(y + 2), nullptr, "CANCEL");
    }
    mon();
}

// The row whose click area holds the event, or -1.
static int menurow(int count) {
    if (!(5 < px && px < 125)) return -1;
    for (int k = 0; k < count; k++)
        if (5 + 15 * k < py && py < 18 + 15 * k) return k;
    if (5 + 15 * CANCEL_ROW < py && py < 18 + 15 * CANCEL_ROW) return CANCEL_ROW;
    return -1;
}

// A left-button press, or false when the window is to close.
static bool nextpress() {
    do {
        readmouse();
        if (zep_quit_requested) return false;
    } while (!(pbut & 1));
    return true;
}

// Asks for a file name over the saved screen; null when none was chosen.
static char* choosefile(const menuentry& e, wfile_purpose purpose) {
    moff();
    savescreen();
    wholebounds();
    char* name = wfilesel(e.mask, e.title, 60, 10, background, purpose);
    panelbounds();
    while (mouse_visibility() < 0) mon();
    return name;
}

// The interface colours a loaded picture must not take away.
static void interfacecolours() {
    if (coloroff != 0) return;
    imposeinterfacecolours(palette, true);
    wsetpalette(0, 255, palette);
}

void move_around_pic(block picture) {
    wholebounds();
    wnormscreen();
    fullclip();
    wcls(0);
    wputblock(0, 0, picture, 0);
    mon();
    mouseshape(0, 0, openhand);
    const int32_t w = wgetblockwidth(picture), h = wgetblockheight(picture);
    const int32_t minx = 320 - w, miny = 200 - h;
    int32_t x = 0, y = 0;
    for (;;) {
        readmouse();
        if (pbut == 2 || zep_quit_requested || kbhit()) break;
        if (pbut != 1) continue;
        mouseshape(0, 0, closedhand);
        int16_t ox = px, oy = py;
        while (pbut && !zep_quit_requested) {
            if (px != ox || py != oy) {
                x += px - ox;
                y += py - oy;
                if (x < minx) x = minx;
                if (x > 0) x = 0;
                if (y < miny) y = miny;
                if (y > 0) y = 0;
                moff();
                wputblock(int16_t(x), int16_t(y), picture, 0);
                mon();
                ox = px;
                oy = py;
            }
            readmouse();
        }
        mouseshape(0, 0, openhand);
    }
    while (kbhit()) getch();
    wsetscreen(clipboard);
    wputblock(int16_t(x), int16_t(y), picture, 0);
    wnormscreen();
    restoremouseshape();
}

// Loads the chosen file; true when the load menu is to close everything.
static bool loadone(const menuentry& e, int16_t single) {
    char* name = choosefile(e, WFILE_LOAD);
    if (!name) return false;
    const zep_picture_format* f = zep_picture_format_ext(e.ext);
    // A sprite loaded into a slot leaves the picture page's palette alone.
    uint8_t scratch[WPAL_BYTES];
    const char* why = "unknown format";
    errno = 0;
    block pic = f ? f->load(name, single ? scratch : palr, &why) : nullptr;
    // A file that does not load says why on a second line (the system's
    // words when the file could not be read); the menu stays for the next
    // choice.
    if (!pic) {
        const int err = errno;
        const bool unread = !strcmp(why, ZEP_WHY_UNREADABLE) && err;
        const std::string reason = plainreason(unread ? strerror(err) : why, false);
        timedmessage(("Could not load the picture!\n" + reason).c_str());
    }
    bool closeall = false;
    if (pic && !single) {
        if (f->palette) wsetpalette(0, 255, palr);
        wsetscreen(clipboard);
        moff();
        wcls(0);
        move_around_pic(pic);
        panelbounds();
        moff();
        restorescreen();
        mon();
        wfreeblock(pic);
        waitrelease();
        if (f->palette) {
            wsetpalette(0, 255, palette);
            askremap();
            closeall = true;
        }
    } else if (pic) {
        if (sprites[snum]) wfreeblock(sprites[snum]);
        sprites[snum] = pic;
    }
    if (pic) interfacecolours();
    free(name);
    waitrelease();
    return closeall;
}

int16_t loadpics(int16_t single) {
    constexpr int count = sizeof loadmenu / sizeof loadmenu[0];
    // The screen as it was, for a CANCEL before any file was chosen.
    moff();
    savescreen();
    mon();
    drawmenu(loadmenu, count, 35);
    bool closeall = false;
    while (!closeall && nextpress()) {
        const int row = menurow(count);
        if (row == CANCEL_ROW) {
            closeall = true;
        } else if (row >= 0) {
            closeall = loadone(loadmenu[row], single);
            if (single) newsprite();
        }
    }
    moff();
    restorescreen();
    mon();
    return 1;
}

// Saves to the chosen file; false when no name was chosen.
static bool saveone(const menuentry& e, int16_t single) {
    // An empty slot has nothing to save: the click does nothing.
    if (single && !sprites[snum]) return false;
    char* name = choosefile(e, WFILE_SAVE);
    if (!name) return false;
    const zep_picture_format* f = zep_picture_format_ext(e.ext);
    block b = clipboard;
    if (!single) {
        moff();
        wputblock(0, 0, clipboard, 0);
        mon();
    } else {
        b = sprites[snum];
    }
    const int16_t failed = f ? f->save(name, b, palette) : 1;
    free(name);
    moff();
    restorescreen();
    mon();
    if (failed) timedmessage("Could not save the picture!");
    return true;
}

int16_t savepics(int16_t single) {
    constexpr int count = sizeof savemenu / sizeof savemenu[0];
    moff();
    savescreen();
    mon();
    drawmenu(savemenu, count, 36);
    while (nextpress()) {
        const int row = menurow(count);
        if (row == CANCEL_ROW) {
            moff();
            restorescreen();
            mon();
            return 1;
        }
        if (row >= 0 && saveone(savemenu[row], single)) return 0;
    }
    moff();
    restorescreen();
    mon();
    return 1;
}

void loadsavepic() {
    constexpr int count = sizeof picmenu / sizeof picmenu[0];
    panelbounds();
    drawmenu(picmenu, count, 35);
    mon();
    bool done = false;
    while (!done && nextpress()) {
        const int row = menurow(count);
        waitrelease();
        switch (row) {
            case 0: done = loadpics(0); break;
            case 1: done = savepics(0); break;
            case 2: done = loadpics(1); break;
            case 3: done = savepics(1); break;
            case CANCEL_ROW: done = true; break;
            default: break;
        }
        // A save returns here: the panel comes back for the next click.
        if (!done) drawmenu(picmenu, count, 35);
        newsprite();
    }
    drawsprite();
    wholebounds();
}
