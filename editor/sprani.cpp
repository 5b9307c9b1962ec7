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
#include "editor/sprinput.h"
#include "editor/sprscreen.h"
#include "editor/sprslots.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/formats/wsave.h"
#include "toolkit/wbutt.h"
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
    fname = wfilesel("ani", load ? "Load ANI file" : "Save ANI file", 60, 10, background, load ? WFILE_LOAD : WFILE_SAVE);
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
    wbar(35, 60, 98, 124);
    if (validsprite(n)) wputblock(35, 60, sprites[n], 0);
    wnormscreen();
}

void showanspr(int16_t n) {
    framebackground(n);
    moff();
    fullclip();
    wcopyscreen(35, 60, 98, 109, background, 35, 60, nullptr);
    mon();
}

int16_t anistep(int16_t* slot) {
    if (*slot < 0 || *slot > ANI_LASTSLOT || ans[*slot] == -1) {
        *slot = 1;
        return -1;
    }
    return ans[(*slot)++];
}

static void animatebutton() {
    wbutt(2, 110, 129, 124);
    wtextcolor(1);
    wtexttransparent(0);
    wouttextxy(24, 114, nullptr, "Animate");
    wputblock(107, 110, sprtools[IMG_EXIT], 0);
}

// Shows the frames while a button is held; a frame stays for its delay.
// Afterwards the preview shows the sprite of the panel's slot again.
static void play(int16_t current) {
    moff();
    wsetcolor(0);
    wbar(2, 64, 129, 128);
    wsetscreen(background);
    fullclip();
    wbar(2, 64, 129, 128);
    wnormscreen();
    int16_t slot = 0;
    do {
        readmouse();
        const int16_t n = anistep(&slot);
        if (n < 0) continue;
        framebackground(n);
        wcopyscreen(35, 60, 98, 124, background, 35, 60, nullptr);
        if (pbut) delay(uint32_t(ad[slot - 1]) * ANI_DELAY_MS);
    } while (pbut && !zep_quit_requested);
    wnormscreen();
    wsetcolor(0);
    wbar(35, 60, 98, 125);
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
        const int16_t y = int16_t(7 + 10 * k), v = fieldvalue(s, k);
        wclip(80, y, 103, 199);
        wsetcolor(0);
        wbar(80, y, 103, int16_t(y + 7));
        if (v > 999 && filefont)
            zepprintf(80, int16_t(y + 1), filefont, "%hi", v);
        else
            zepprintf(80, y, nullptr, "%3hi", v);
    }
    fullclip();
}

static void drawpanel(const panelstate& s) {
    moff();
    fullclip();
    wsetcolor(0);
    wbar(1, 1, 130, 130);
    msetbounds(1, 1, 130, 130);
    wbutt(2, 2, 129, 10);
    wbutt(2, 110, 129, 124);
    for (int16_t y = 16; y <= 36; y = int16_t(y + 10)) {
        wputblock(70, y, sprtools[IMG_MINUS], 0);
        wputblock(105, y, sprtools[IMG_PLUS], 0);
    }
    wputblock(107, 110, sprtools[IMG_EXIT], 0);
    wputblock(117, 16, sprtools[IMG_NEXT_SLOT], 0);
    wtextcolor(1);
    wtexttransparent(0);
    wouttextxy(10, 17, nullptr, "  Slot:");
    wouttextxy(10, 27, nullptr, "Sprite:");
    wouttextxy(10, 37, nullptr, " Delay:");
    wouttextxy(30, 3, nullptr, "Clear All");
    wouttextxy(24, 114, nullptr, "Animate");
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
    msetbounds(1, 1, 130, 130);
}

void anspr() {
    waitrelease();
    panelstate s{1, ans[1], ad[1]};
    drawpanel(s);
    for (;;) {
        readmouse();
        if (zep_quit_requested) break;
        if (!pbut) continue;
        bool stepped = false;
        const int step = pbut == 3 ? 10 : 1;
        for (int k = 1; k <= 3 && !stepped; k++) {
            const int16_t y1 = int16_t(6 + 10 * k), y2 = int16_t(15 + 10 * k);
            if (hitbutton(70, y1, 79, y2)) stepfield(s, k, -step), stepped = true;
            else if (hitbutton(105, y1, 114, y2)) stepfield(s, k, step), stepped = true;
        }
        if (!stepped && hitbutton(117, 16, 129, 41)) nextslot(s), stepped = true;
        if (stepped) {
            // The left button steps once a click; the right or both repeat.
            if (pbut == 1) waitrelease();
        } else if (hitbutton(2, 110, 106, 125)) {
            play(s.sprite);
        } else if (hitbutton(2, 2, 129, 11)) {
            clearall(s);
        } else if (hitbutton(106, 110, 126, 125)) {
            break;
        }
    }
    moff();
    fullclip();
    wsetcolor(0);
    wbar(1, 1, 130, 130);
    drawsprite();
    freepointer();
    mon();
}
