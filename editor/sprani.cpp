// The animation sequencer: its panel, the playback and the sequence files.
#include "editor/sprani.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprmain.h"
#include "editor/sprpanel.h"
#include "editor/sprinput.h"
#include "editor/sprscreen.h"
#include "editor/sprslots.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/formats/wsave.h"
#include "toolkit/wfile.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

int16_t ans[ANI_SLOTS];
int16_t ad[ANI_SLOTS];

// ---- sequence files ----

// A sequence file is tiny; anything past this is not read.
static constexpr size_t ANI_READ_LIMIT = 1 << 20;

int16_t aniload(const char* name) {
    FILE* f = zep_fopen_input(name, "r");
    if (!f) return 0;
    std::string text;
    char buf[4096];
    size_t n;
    while (text.size() < ANI_READ_LIMIT && (n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    // Two numbers a slot, separated by any white space; the first thing
    // that is not a number ends the reading, and later slots keep theirs.
    const char* p = text.c_str();
    for (int slot = 0; slot < ANI_SLOTS; slot++) {
        char* end;
        long sprite = strtol(p, &end, 0);
        if (end == p) break;
        p = end;
        long wait = strtol(p, &end, 0);
        if (end == p) break;
        p = end;
        ans[slot] = clampi(sprite, -1, ANI_MAXSPRITE);
        ad[slot] = clampi(wait, 0, ANI_MAXDELAY);
    }
    return 1;
}

int16_t anisave(const char* name) {
    std::string text;
    char line[32];
    for (int slot = 0; slot < ANI_SLOTS; slot++) {
        snprintf(line, sizeof line, "%i %i\n", int(ans[slot]), int(ad[slot]));
        text += line;
    }
    return zep_savefile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size()) ? 1 : 0;
}

void anifiles(bool load) {
    fname = wfilesel("ani", load ? "Load ANI file" : "Save ANI file", SELECTOR_X, SELECTOR_Y, background, load ? WFILE_LOAD : WFILE_SAVE);
    if (!fname) return;
    errno = 0;
    const int16_t ok = load ? aniload(fname) : anisave(fname);
    // The system's reason goes on a second line.
    const std::string why = load ? plainreason(errno ? strerror(errno) : "", false) : plainreason(zep_savefile_reason(), true);
    free(fname);
    fname = nullptr;
    if (!ok) {
        const std::string text = std::string(load ? "Cannot open the file!" : "Could not save the ANI file!");
        timedmessage((why.empty() ? text : text + "\n" + why).c_str());
    }
}

// ---- preview and playback ----

static bool validsprite(int16_t n) { return n >= 0 && n <= ANI_MAXSPRITE && sprites[n]; }

// Draws sprite n (if its slot holds one) on background at (35,60) over a
// cleared area; the caller copies what it needs to the screen.
static void framebackground(int16_t n) {
    wsetscreen(background);
    fullclip();
    wsetcolor(0);
    wbar(ANI_FRAME);
    if (validsprite(n)) wputblock(ANI_FRAME_X, ANI_FRAME_Y, sprites[n], 0);
    wnormscreen();
}

// Copies r of the background to the same place on the screen.
static void frombackground(rect r) { wcopyscreen(r.x1, r.y1, r.x2, r.y2, background, r.x1, r.y1, nullptr); }

void showanspr(int16_t n) {
    framebackground(n);
    moff();
    fullclip();
    frombackground(ANI_PREVIEW);
    mon();
}

int16_t anistep(int16_t* slot) {
    if (*slot < 0 || *slot > ANI_LASTSLOT || ans[*slot] == -1) {
        *slot = 1;
        return -1;
    }
    return ans[(*slot)++];
}

constexpr panel ANI_DIALOG = makepanel(ANI_CONTROLS, ANI_PANEL);
constexpr int ANIMATE = controlindex(ANI_CONTROLS, "animate"), EXIT = controlindex(ANI_CONTROLS, "exit"),
              CLEAR_ALL = controlindex(ANI_CONTROLS, "clear all"), NEXT_SLOT = controlindex(ANI_CONTROLS, "next slot"),
              SLOT_MINUS = controlindex(ANI_CONTROLS, "slot -");
// Field k's minus is control SLOT_MINUS + 2(k - 1), its plus the one after.
static_assert(controlindex(ANI_CONTROLS, "delay +") == SLOT_MINUS + 5);

static void animatebutton() {
    panel_drawface(ANI_CONTROLS[ANIMATE]);
    wtextcolor(1);
    wtexttransparent(0);
    panel_drawlabel(ANI_CONTROLS[ANIMATE]);
    panel_drawface(ANI_CONTROLS[EXIT]);
}

// Shows the frames while a button is held; a frame stays for its delay.
// Afterwards the preview shows the sprite of the panel's slot again.
static void play(int16_t current) {
    moff();
    wsetcolor(0);
    wbar(ANI_PLAY_AREA);
    wsetscreen(background);
    fullclip();
    wbar(ANI_PLAY_AREA);
    wnormscreen();
    int16_t slot = 0;
    do {
        readmouse();
        const int16_t n = anistep(&slot);
        if (n < 0) continue;
        framebackground(n);
        frombackground(ANI_FRAME);
        if (pbut) delay(uint32_t(ad[slot - 1]) * ANI_DELAY_MS);
    } while (pbut && !zep_quit_requested);
    wnormscreen();
    wsetcolor(0);
    wbar(ANI_AFTER_PLAY);
    animatebutton();
    if (current >= 0) showanspr(current);
    mon();
}

// ---- the panel ----

struct panelstate {
    int16_t slot, sprite, wait;
};

static int16_t fieldvalue(const panelstate& s, int k) { return k == 1 ? s.slot : k == 2 ? s.sprite : s.wait; }

// The three values at x 80; a number of four digits is written in the small
// font so that it fits the field between the arrows.
static void printvalues(const panelstate& s) {
    wtextcolor(1);
    wtextbackground(0);
    wtexttransparent(2);
    for (int k = 1; k <= 3; k++) {
        const rect r = anivalue(k);
        const int16_t v = fieldvalue(s, k);
        wclip({r.x1, r.y1, r.x2, SCREEN.y2});
        wsetcolor(0);
        wbar(r);
        if (v > 999 && filefont)
            zepprintf(r.x1, int16_t(r.y1 + 1), filefont, "%hi", v);
        else
            zepprintf(r.x1, r.y1, nullptr, "%3hi", v);
    }
    fullclip();
}

static void drawpanel(const panelstate& s) {
    moff();
    fullclip();
    wsetcolor(0);
    wbar(ANI_PANEL);
    msetbounds(ANI_DIALOG.bounds);
    wtextcolor(1);
    wtexttransparent(0);
    panel_draw(ANI_DIALOG);
    printvalues(s);
    mon();
    if (s.sprite >= 0) showanspr(s.sprite);
}

static void loadslot(panelstate& s) {
    s.sprite = ans[s.slot];
    s.wait = ad[s.slot];
}

// Field k (1 slot, 2 sprite, 3 delay) changed by step.
static void stepfield(panelstate& s, int k, int step) {
    moff();
    if (k == 1) {
        s.slot = clampi(long(s.slot) + step, 1, ANI_LASTSLOT);
        loadslot(s);
        printvalues(s);
        if (s.sprite >= 0) showanspr(s.sprite);
    } else if (k == 2) {
        s.sprite = clampi(long(s.sprite) + step, -1, ANI_MAXSPRITE);
        ans[s.slot] = s.sprite;
        printvalues(s);
        if (s.sprite >= 0) showanspr(s.sprite);
    } else {
        s.wait = clampi(long(s.wait) + step, 0, ANI_MAXDELAY);
        ad[s.slot] = s.wait;
        printvalues(s);
    }
    mon();
}

static void nextslot(panelstate& s) {
    moff();
    s.slot = clampi(long(s.slot) + 1, 1, ANI_LASTSLOT);
    s.sprite = clampi(long(s.sprite) + 1, -1, ANI_MAXSPRITE);
    ans[s.slot] = s.sprite;
    ad[s.slot] = s.wait;
    printvalues(s);
    if (s.sprite >= 0) showanspr(s.sprite);
    mon();
}

static void waitrelease() {
    do readmouse();
    while (pbut && !zep_quit_requested);
}

static void clearall(panelstate& s) {
    waitrelease();
    if (!yesno("Clear entire sequence?")) return;
    for (int i = 1; i <= ANI_LASTSLOT; i++) ans[i] = ad[i] = 0;
    s.slot = 1;
    loadslot(s);
    moff();
    printvalues(s);
    mon();
    showanspr(s.sprite);
    // The question took the pointer's bounds away with it.
    msetbounds(ANI_DIALOG.bounds);
}

void anspr() {
    waitrelease();
    panelstate s{1, ans[1], ad[1]};
    drawpanel(s);
    for (;;) {
        readmouse();
        if (zep_quit_requested) break;
        if (!pbut) continue;
        const int step = pbut == 3 ? 10 : 1;
        // The panel answers where the pointer is, which a replay has moved.
        const int c = panel_hit(ANI_DIALOG, mouse.x, mouse.y);
        const int field = c - SLOT_MINUS;
        const bool stepped = (field >= 0 && field < 6) || c == NEXT_SLOT;
        if (field >= 0 && field < 6) stepfield(s, field / 2 + 1, field % 2 ? step : -step);
        if (c == NEXT_SLOT) nextslot(s);
        if (stepped) {
            // The left button steps once a click; the right or both repeat.
            if (pbut == 1) waitrelease();
        } else if (c == ANIMATE) {
            play(s.sprite);
        } else if (c == CLEAR_ALL) {
            clearall(s);
        } else if (c == EXIT) {
            break;
        }
    }
    moff();
    fullclip();
    wsetcolor(0);
    wbar(ANI_PANEL);
    drawsprite();
    freepointer();
    mon();
}
