// The rows of the tool grid and the actions they name.
#include "editor/sprtooltable.h"

#include "editor/sprani.h"
#include "editor/sprclip.h"
#include "editor/sprcolor.h"
#include "editor/sprcommon.h"
#include "editor/sprcopy.h"
#include "editor/sprcursor.h"
#include "editor/sprdoc.h"
#include "editor/sprdraw.h"
#include "editor/sprfiles.h"
#include "editor/sprflip.h"
#include "editor/sprgrid.h"
#include "editor/sprmacro.h"
#include "editor/sprmain.h"
#include "editor/sprpics.h"
#include "editor/sprrota.h"
#include "editor/sprscreen.h"
#include "editor/sprsetup.h"
#include "editor/sprslots.h"
#include "editor/sprspray.h"
#include "editor/sprtext.h"
#include "toolkit/device/mouse.h"

namespace {

// Runs a sub-screen over the saved editor screen and puts the screen back,
// with the pointer shown however the sub-screen left it.
void savedrun(void (*fn)()) {
    moff();
    savescreen();
    mon();
    fn();
    moff();
    restorescreen();
    while (mouse_visibility() < 0) mon();
}

// ---- grid actions ----

void gridbox(int16_t gx, int16_t gy) { dobox(gx, gy, false); }
void gridfilledbox(int16_t gx, int16_t gy) { dobox(gx, gy, true); }
void gridcircle(int16_t gx, int16_t gy) { docircle(gx, gy, true, false); }
void gridfilledcircle(int16_t gx, int16_t gy) { docircle(gx, gy, true, true); }
void gridellipse(int16_t gx, int16_t gy) { docircle(gx, gy, false, false); }
void gridfilledellipse(int16_t gx, int16_t gy) { docircle(gx, gy, false, true); }
void gridpolygon(int16_t gx, int16_t gy) { dopoly(gx, gy, false); }
void gridfilledpolygon(int16_t gx, int16_t gy) { dopoly(gx, gy, true); }
void gridpaste(int16_t gx, int16_t gy) {
    if (blw >= 0 && blh >= 0) paste(gx, gy);
}

// ---- button actions ----

void transform(void (*fn)()) {
    moff();
    erasecross();
    fn();
    drawcross();
    mon();
}
void flipx() { transform(hflip); }
void flipy() { transform(vflip); }
void quarterturn() { transform(rotate); }
void deleteslot() {
    delete_slot();
    newsprite();
}
void insertslot() {
    insert_slot();
    newsprite();
}
void text() {
    savedrun(textoptions);
    newsprite();
}
void freerotate() {
    rotatefreehand();
    newsprite();
}
void stretchedit() { resizespr(1); }
void stretchpage() { resizespr(2); }
// The grab leaves the view frame off; the previews follow a slot grab.
void grab(bool intoslot) {
    getspr(intoslot);
    if (intoslot) newsprite();
    drawcross();
    drawsprite();
    writesize();
}
void grabarea() { grab(false); }
void grabslot() { grab(true); }
void sub(void (*fn)()) {
    savedrun(fn);
    newsprite();
}
void copy() { sub(copysprites); }
void cursor() { sub(mouseshapemenu); }
void gridgrab() { sub(sprgrid); }
void remap() {
    remap_sprites();
    newsprite();
}
void aniload() {
    savedrun([] { anifiles(true); });
}
void anisave() {
    savedrun([] { anifiles(false); });
}
void repeatsetting() { savedrun(set_macro_repeat); }

constexpr int ctrl(char letter) { return letter - 'a' + 1; }

}  // namespace

// name, grid action, frame off, left, right, rule, restores, snapshot, key, key name
const tool_row tool_rows[TOOLS] = {
    {"pencil", pencildot, false, nullptr, nullptr, buttonrule::any, false, true, 'p', "P"},
    {"line", doline, true, nullptr, nullptr, buttonrule::any, false, true, 'l', "L"},
    {"box", gridbox, true, nullptr, nullptr, buttonrule::any, false, true, 'b', "B"},
    {"filled box", gridfilledbox, true, nullptr, nullptr, buttonrule::any, false, true, 0, nullptr},
    {"circle", gridcircle, true, nullptr, nullptr, buttonrule::any, false, true, 'c', "C"},
    {"filled circle", gridfilledcircle, true, nullptr, nullptr, buttonrule::any, false, true, 0, nullptr},
    {"ellipse", gridellipse, true, nullptr, nullptr, buttonrule::any, false, true, 'e', "E"},
    {"filled ellipse", gridfilledellipse, true, nullptr, nullptr, buttonrule::any, false, true, 0, nullptr},
    {"polygon", gridpolygon, true, nullptr, nullptr, buttonrule::any, false, true, 'g', "G"},
    {"filled polygon", gridfilledpolygon, true, nullptr, nullptr, buttonrule::any, false, true, 0, nullptr},
    {"spray", spraydot, false, nullptr, setspray, buttonrule::right_only, false, true, 's', "S"},
    {"fill", filler, true, nullptr, nullptr, buttonrule::any, false, true, 'f', "F"},
    {"replace colour", change, true, nullptr, nullptr, buttonrule::any, false, true, 'r', "R"},
    {"pick colour", which, true, nullptr, nullptr, buttonrule::any, false, true, 'k', "K"},
    {"cut", cut, true, nullptr, nullptr, buttonrule::any, false, true, 'x', "X"},
    {"paste", gridpaste, true, nullptr, nullptr, buttonrule::any, false, true, 'v', "V"},
    {"flip left to right", nullptr, true, flipx, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"flip top to bottom", nullptr, true, flipy, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"clear", nullptr, true, erasedata, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"delete slot", nullptr, true, deleteslot, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"insert slot", nullptr, true, insertslot, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"text", nullptr, true, text, nullptr, buttonrule::any, false, true, 0, nullptr},
    {"pictures", nullptr, true, loadsavepic, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"delete all", nullptr, true, cmd_deleteall, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"clear page", nullptr, true, clearpage, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"undo", nullptr, true, putundo, nullptr, buttonrule::any, true, false, 0, nullptr},
    {"load", nullptr, true, cmd_loadsprites, nullptr, buttonrule::any, true, true, ctrl('o'), "Ctrl+O"},
    {"save", nullptr, true, cmd_savesprites, nullptr, buttonrule::any, true, true, ctrl('s'), "Ctrl+S"},
    {"quit", nullptr, true, cmd_quit, nullptr, buttonrule::any, false, true, ctrl('q'), "Ctrl+Q"},
    {"other bank", nullptr, true, cmd_switchbank, nullptr, buttonrule::any, false, false, 0, nullptr},
    {"quarter turn", nullptr, true, quarterturn, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"rotate", nullptr, true, freerotate, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"stretch the edit area", nullptr, true, stretchedit, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"stretch the page", nullptr, true, stretchpage, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"grab", nullptr, true, grabarea, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"put", nullptr, true, putspr, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"copy sprites", nullptr, true, copy, nullptr, buttonrule::any, false, true, 0, nullptr},
    {"pointer shape", nullptr, true, cursor, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"grid grab", nullptr, true, gridgrab, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"remap", nullptr, true, remap, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"grab into the slot", nullptr, true, grabslot, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"put back", nullptr, true, wputlast, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"load a sequence", nullptr, true, aniload, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"save a sequence", nullptr, true, anisave, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"animate", nullptr, true, anspr, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"shrink", nullptr, true, cmd_shrink, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"trim", nullptr, true, cmd_trim, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"trim all", nullptr, true, cmd_trimall, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"macro start", nullptr, true, macro_start, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"macro stop", nullptr, true, macro_stop, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"macro play", nullptr, true, macro_replay, repeatsetting, buttonrule::split, true, true, 0, nullptr},
    {"macro load", nullptr, true, macro_load, nullptr, buttonrule::any, false, true, 0, nullptr},
    {"macro save", nullptr, true, macro_save, nullptr, buttonrule::any, false, true, 0, nullptr},
    {"font", nullptr, true, cmd_makefont, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"nothing", nullptr, true, nullptr, nullptr, buttonrule::any, false, true, 0, nullptr},
    {"title", nullptr, true, titlescreen, nullptr, buttonrule::any, false, true, 0, nullptr},
    {"setup", nullptr, true, do_setup, nullptr, buttonrule::any, true, true, 0, nullptr},
    {"shell", nullptr, true, cmd_shell, nullptr, buttonrule::any, false, true, 0, nullptr},
    {"free memory", nullptr, true, cmd_freememory, nullptr, buttonrule::any, false, true, 0, nullptr},
    {"first bank", nullptr, true, cmd_switchbank, nullptr, buttonrule::any, false, false, 0, nullptr},
};

void (*buttonaction(const tool_row& r, int16_t buttons))() {
    switch (r.rule) {
    case buttonrule::right_only: return buttons == 2 ? r.right : nullptr;
    case buttonrule::split: return buttons & 2 ? r.right : buttons & 1 ? r.left : nullptr;
    default: return r.left;
    }
}
