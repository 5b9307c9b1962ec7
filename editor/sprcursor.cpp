// The cursor designer: the pointer masks, the test panel and the C source.
#include "editor/sprcursor.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprinput.h"
#include "editor/sprmain.h"
#include "editor/sprpanel.h"
#include "editor/sprscreen.h"
#include "editor/sprslots.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/formats/wsave.h"
#include "toolkit/wfile.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

static bool is16(block b) { return b && wgetblockwidth(b) == 16 && wgetblockheight(b) == 16; }

int16_t cursormasks(block picture, block mask, uint16_t shape[CURSOR_WORDS]) {
    if (!is16(picture) || !is16(mask)) return 0;
    const uint8_t* pic = wblockpixels(picture);
    const uint8_t* msk = wblockpixels(mask);
    for (int y = 0; y < 16; y++) {
        uint16_t screen = 0, cursor = 0;
        for (int x = 0; x < 16; x++) {
            const uint16_t bit = uint16_t(1u << (15 - x));
            if (msk[y * 16 + x] == 0) screen |= bit;
            if (pic[y * 16 + x] != 0) cursor |= bit;
        }
        shape[y] = screen;
        shape[16 + y] = cursor;
    }
    return 1;
}

std::string cursorsource(const uint16_t shape[CURSOR_WORDS]) {
    std::string s = "unsigned cursor1[32] = {\n        ";
    for (int i = 0; i < CURSOR_WORDS; i++) {
        s += std::to_string(unsigned(shape[i]));
        if (i == CURSOR_WORDS - 1) break;
        s += ",";
        if (i % 8 == 7) s += "\n        ";
    }
    return s + "};";
}

int16_t savecursorsource(const char* name, const uint16_t shape[CURSOR_WORDS]) {
    const std::string text = cursorsource(shape);
    return zep_savefile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size()) ? 1 : 0;
}

static void waitrelease() {
    do readmouse();
    while (pbut && !zep_quit_requested);
}

constexpr panel CURSOR_PANEL = makepanel(CURSOR_CONTROLS, CURSOR_BOUNDS);

// Drawn with the pointer hidden by the caller.
static void testpanel() {
    fullclip();
    wtextcolor(255);
    wtexttransparent(0);
    panel_draw(CURSOR_PANEL);
    msetbounds(CURSOR_PANEL.bounds);
}

static void savesource(const uint16_t shape[CURSOR_WORDS]) {
    restoremouseshape();
    fname = wfilesel("c  ", "Save cursor source code", SELECTOR_X, SELECTOR_Y, background, WFILE_SAVE);
    freepointer();
    mon();
    int16_t ok = 1;
    if (fname) {
        ok = savecursorsource(fname, shape);
        free(fname);
        fname = nullptr;
    }
    moff();
    restorescreen();
    mon();
    if (!ok) timedmessage("Could not save the cursor source!");
}

// The keys typed while the panel shows; true once S (or s) was typed.
// Keys without a character come as 0 and a scan code and are skipped whole.
static bool typeds() {
    while (kbhit()) {
        int c = getch();
        if (c == 0) {
            getch();
            continue;
        }
        if (toupper(c) == 'S') return true;
    }
    return false;
}

void mouseshapemenu() {
    moff();
    fullclip();
    savescreen();
    erasecross();
    mon();
    uint16_t shape[CURSOR_WORDS];
    const bool hasnext = snum < SPR_LASTSLOT;
    if (!hasnext || !cursormasks(sprites[snum], sprites[snum + 1], shape)) {
        waitrelease();
        wsound(300);
        delay(300);
        nosound();
        messagebox("Current and next sprites not 16x16");
        delay(2000);
        waitrelease();
    } else {
        moff();
        mouseshape(0, 0, shape);
        testpanel();
        mon();
        waitrelease();
        {
            // S is typed: a keyboard shown on demand comes up meanwhile.
            const zep_text_scope typing;
            for (;;) {
                readmouse();
                if (pbut || zep_quit_requested) break;
                if (typeds()) {
                    savesource(shape);
                    break;
                }
            }
        }
        while (kbhit()) getch();
        freepointer();
    }
    moff();
    restorescreen();
    restoremouseshape();
    mon();
    waitrelease();
}
