// The text menu and typing onto the picture page.
#include "editor/sprtext.h"

#include <cstdlib>

#include "editor/sprcommon.h"
#include "editor/sprinput.h"
#include "editor/sprmain.h"
#include "editor/sprpanel.h"
#include "editor/sprscreen.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/wbutt.h"
#include "toolkit/wfile.h"
#include "toolkit/wscreen.h"

wfont textfont = nullptr;

constexpr panel TEXT_MENU = makepanel(TEXT_CONTROLS, TEXT_BOUNDS);
constexpr int LOAD_FONT = controlindex(TEXT_CONTROLS, "load font"),
              DEFAULT_FONT = controlindex(TEXT_CONTROLS, "default font"),
              TYPE_TEXT = controlindex(TEXT_CONTROLS, "type text"), EXIT = controlindex(TEXT_CONTROLS, "exit");

void redraws() {
    moff();
    fullclip();
    restorescreen();
    wtextcolor(253);
    wtextbackground(254);
    wtexttransparent(2);
    panel_draw(TEXT_MENU);
    msetbounds(TEXT_BOUNDS);
    mon();
}

// Line advance of a line without characters: the tallest glyph of the font.
static int16_t fontheight() {
    if (!textfont) return 8;
    char all[WFONT_CHARS];
    for (int i = 1; i < WFONT_CHARS; i++) all[i - 1] = char(i);
    all[WFONT_CHARS - 1] = 0;
    return wgettextheight(all, textfont);
}

void typein() {
    struct typed {
        int16_t w, h;
    };
    typed line[TEXT_LINE_CHARS];
    int n = 0;
    const int16_t startx = px;
    int16_t x = px, y = py;
    const zep_text_scope typing;
    fullclip();
    for (;;) {
        xc = x;
        yc = y;
        wsetcolor(uint8_t(fore));
        while (!kbhit() && !zep_quit_requested) wflashcursor();
        if (zep_quit_requested) return;
        int key = getch();
        // Keys without a character (arrows, function keys) type nothing.
        if (key == 0) {
            getch();
            continue;
        }
        if (key == 27) return;
        if (key == 8) {
            if (n == 0) continue;
            const typed& c = line[--n];
            x = int16_t(x - c.w);
            wcopyscreen(x, y, int16_t(x + c.w), int16_t(y + c.h), clipboard, x, y, nullptr);
        } else if (key == 13) {
            const int16_t step = n > 0 ? line[0].h : fontheight();
            x = startx;
            // Lines below the screen are not shown; the position stays there.
            if (y < 200) y = int16_t(y + step);
            n = 0;
        } else if (key >= 32 && n < TEXT_LINE_CHARS) {
            const char one[2] = {char(key), 0};
            const int16_t w = woutchar(int16_t(key), x, y, textfont);
            line[n++] = {w, wgettextheight(one, textfont)};
            x = int16_t(x + w);
        }
    }
}

static void loadfont() {
    freepointer();
    moff();
    char* name = wfilesel("wfn", "Load a font file", SELECTOR_X, SELECTOR_Y, background, WFILE_LOAD);
    mon();
    if (name) {
        if (textfont) wfreefont(textfont);
        textfont = wloadfont(name);
        free(name);
    }
    redraws();
}

// Waits until no button is down, through the input event.
static void waitrelease() {
    while (pbut && !zep_quit_requested) readmouse();
}

static void typetext() {
    moff();
    fullclip();
    blocktoscreen(clipboard);
    mon();
    waitrelease();
    freepointer();
    do readmouse();
    while (!pbut && !zep_quit_requested);
    if (pbut & 1 && !zep_quit_requested) {
        moff();
        wtextcolor(col);
        wtexttransparent(0);
        typein();
        fullclip();
        screentoblock(clipboard);
        mon();
    }
    waitrelease();
    moff();
    redraws();
    mon();
}

void textoptions() {
    redraws();
    msetbounds(TEXT_BOUNDS);
    mon();
    for (;;) {
        readmouse();
        if (zep_quit_requested) break;
        if (!(pbut & 1)) continue;
        const int k = panel_hit(TEXT_MENU, px, py);
        if (k == LOAD_FONT) {
            loadfont();
        } else if (k == DEFAULT_FONT) {
            if (textfont) wfreefont(textfont);
            textfont = nullptr;
        } else if (k == TYPE_TEXT) {
            typetext();
        } else if (k == EXIT) {
            break;
        }
    }
    moff();
    freepointer();
}
