// The picture menu and its load and save menus, and placing a picture.
#include "editor/sprpics.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/sprcolor.h"
#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprinput.h"
#include "editor/sprmain.h"
#include "editor/sprpanel.h"
#include "editor/sprscreen.h"
#include "editor/sprslots.h"
#include "editor/sprtooltable.h"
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

constexpr panel PICTURE_MENU = makepanel(PICTURE_CONTROLS, PICTURE_MENU_PANEL),
                LOAD_MENU = makepanel(PICTURE_LOAD_CONTROLS, PICTURE_MENU_PANEL),
                SAVE_MENU = makepanel(PICTURE_SAVE_CONTROLS, PICTURE_MENU_PANEL);
constexpr int LOAD_PIC = controlindex(PICTURE_CONTROLS, "load pic"), SAVE_PIC = controlindex(PICTURE_CONTROLS, "save pic"),
              LOAD_SINGLE = controlindex(PICTURE_CONTROLS, "load single"),
              SAVE_SINGLE = controlindex(PICTURE_CONTROLS, "save single"),
              PICTURE_CANCEL = controlindex(PICTURE_CONTROLS, "cancel"),
              LOAD_CANCEL = controlindex(PICTURE_LOAD_CONTROLS, "cancel"),
              SAVE_CANCEL = controlindex(PICTURE_SAVE_CONTROLS, "cancel");

static void panelbounds() { msetbounds(PICTURE_MENU_PANEL); }
static void wholebounds() { freepointer(); }

// Waits until no button is down, polling through the input event so that a
// replayed macro runs through its own release.  The event is the last poll's,
// and the toolkit's dialogs poll through it too.
static void waitrelease() {
    while (pbut && !zep_quit_requested) readmouse();
}

// The panel over the cleared grid.
static void drawmenu(const panel& p) {
    moff();
    fullclip();
    wsetcolor(0);
    wbar(PICTURE_MENU_PANEL);
    wtextcolor(255);
    wtextbackground(254);
    wtexttransparent(0);
    panel_draw(p);
    mon();
}

// A left-button press, or false when the window is to close.
static bool nextpress() {
    do {
        readmouse();
        if (zep_quit_requested) return false;
    } while (!(pbut & 1));
    return true;
}

// Asks for a file name over the saved screen for the format of a row of the
// load or save menu: the row is named by the extension, the selector's
// title is the row's label and " file", the load menu's mask is in capitals.
// Null when none was chosen.
static char* choosefile(const control& row, wfile_purpose purpose) {
    char mask[8] = {};
    for (size_t i = 0; row.name[i] && i + 1 < sizeof mask; i++)
        mask[i] = purpose == WFILE_LOAD ? char(toupper(static_cast<unsigned char>(row.name[i]))) : row.name[i];
    const std::string title = std::string(row.label) + " file";
    moff();
    savescreen();
    wholebounds();
    char* name = wfilesel(mask, title.c_str(), SELECTOR_X, SELECTOR_Y, background, purpose);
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
    zep_status_text("Placing the picture: right button or a key ends");
    const int32_t w = wgetblockwidth(picture), h = wgetblockheight(picture);
    const int32_t minx = 320 - w, miny = 200 - h;
    int32_t x = 0, y = 0;
    for (;;) {
        readmouse();
        if (rightalone(pbut) || zep_quit_requested || kbhit()) break;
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
static bool loadone(const control& row, int16_t single) {
    char* name = choosefile(row, WFILE_LOAD);
    if (!name) return false;
    const zep_picture_format* f = zep_picture_format_ext(row.name);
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
    // The screen as it was, for a CANCEL before any file was chosen.
    moff();
    savescreen();
    mon();
    drawmenu(LOAD_MENU);
    bool closeall = false;
    while (!closeall && nextpress()) {
        const int k = panel_hit(LOAD_MENU, px, py);
        if (k == LOAD_CANCEL) {
            closeall = true;
        } else if (k >= 0) {
            closeall = loadone(PICTURE_LOAD_CONTROLS[k], single);
            if (single) newsprite();
        }
    }
    moff();
    restorescreen();
    mon();
    return 1;
}

// Saves to the chosen file; false when no name was chosen.
static bool saveone(const control& row, int16_t single) {
    // An empty slot has nothing to save: the click does nothing.
    if (single && !sprites[snum]) return false;
    char* name = choosefile(row, WFILE_SAVE);
    if (!name) return false;
    const zep_picture_format* f = zep_picture_format_ext(row.name);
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
    moff();
    savescreen();
    mon();
    drawmenu(SAVE_MENU);
    while (nextpress()) {
        const int k = panel_hit(SAVE_MENU, px, py);
        if (k == SAVE_CANCEL) {
            moff();
            restorescreen();
            mon();
            return 1;
        }
        if (k >= 0 && saveone(PICTURE_SAVE_CONTROLS[k], single)) return 0;
    }
    moff();
    restorescreen();
    mon();
    return 1;
}

void loadsavepic() {
    panelbounds();
    drawmenu(PICTURE_MENU);
    mon();
    bool done = false;
    while (!done && nextpress()) {
        const int k = panel_hit(PICTURE_MENU, px, py);
        waitrelease();
        if (k == LOAD_PIC) done = loadpics(0);
        else if (k == SAVE_PIC) done = savepics(0);
        else if (k == LOAD_SINGLE) done = loadpics(1);
        else if (k == SAVE_SINGLE) done = savepics(1);
        else if (k == PICTURE_CANCEL) done = true;
        // A save returns here: the panel comes back for the next click.
        if (!done) drawmenu(PICTURE_MENU);
        newsprite();
    }
    drawsprite();
    wholebounds();
}
