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
#include "toolkit/device/machine.h"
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
// The icons and the help topics follow the tool grid's order.
constexpr int16_t icon(int t) { return int16_t(IMG_TOOL_ICONS + t); }
constexpr int16_t topic(int t) { return int16_t(t + 1); }

}  // namespace

// name, grid action, frame off, left, right, rule, restores, snapshot, key, key name, icon, help topic, line
const tool_row tool_rows[TOOLS] = {
    {"pencil", pencildot, false, nullptr, nullptr, buttonrule::any, false, true, 'p', "P", icon(0), topic(0), "Pencil: click or drag in the grid to draw"},
    {"line", doline, true, nullptr, nullptr, buttonrule::any, false, true, 'l', "L", icon(1), topic(1), "Line: drag in the grid from one end to the other"},
    {"box", gridbox, true, nullptr, nullptr, buttonrule::any, false, true, 'b', "B", icon(2), topic(2), "Box: drag in the grid from corner to corner"},
    {"filled box", gridfilledbox, true, nullptr, nullptr, buttonrule::any, false, true, 0, nullptr, icon(3), topic(3), "Filled box: drag in the grid from corner to corner"},
    {"circle", gridcircle, true, nullptr, nullptr, buttonrule::any, false, true, 'c', "C", icon(4), topic(4), "Circle: press on the centre in the grid, drag sideways"},
    {"filled circle", gridfilledcircle, true, nullptr, nullptr, buttonrule::any, false, true, 0, nullptr, icon(5), topic(5), "Filled circle: press on the centre in the grid, drag sideways"},
    {"ellipse", gridellipse, true, nullptr, nullptr, buttonrule::any, false, true, 'e', "E", icon(6), topic(6), "Ellipse: press on the centre in the grid, drag out"},
    {"filled ellipse", gridfilledellipse, true, nullptr, nullptr, buttonrule::any, false, true, 0, nullptr, icon(7), topic(7), "Filled ellipse: press on the centre in the grid, drag out"},
    {"polygon", gridpolygon, true, nullptr, nullptr, buttonrule::any, false, true, 'g', "G", icon(8), topic(8), "Polygon: click each corner in the grid; the right button ends"},
    {"filled polygon", gridfilledpolygon, true, nullptr, nullptr, buttonrule::any, false, true, 0, nullptr, icon(9), topic(9), "Filled polygon: click each corner in the grid; the right button fills"},
    {"spray", spraydot, false, nullptr, setspray, buttonrule::right_only, false, true, 's', "S", icon(10), topic(10), "Spray: hold a button on the grid; the right button on the tool sets it"},
    {"fill", filler, true, nullptr, nullptr, buttonrule::any, false, true, 'f', "F", icon(11), topic(11), "Fill: click a pixel in the grid to fill the area around it"},
    {"replace colour", change, true, nullptr, nullptr, buttonrule::any, false, true, 'r', "R", icon(12), topic(12), "Replace colour: drag over the grid; the right colour becomes the left"},
    {"pick colour", which, true, nullptr, nullptr, buttonrule::any, false, true, 'k', "K", icon(13), topic(13), "Pick colour: click a pixel in the grid to take its colour"},
    {"cut", cut, true, nullptr, nullptr, buttonrule::any, false, true, 'x', "X", icon(14), topic(14), "Cut: drag a rectangle over the grid with the left button"},
    {"paste", gridpaste, true, nullptr, nullptr, buttonrule::any, false, true, 'v', "V", icon(15), topic(15), "Paste: hold a button on the grid, let go to put the cut down"},
    {"flip left to right", nullptr, true, flipx, nullptr, buttonrule::any, true, true, 0, nullptr, icon(16), topic(16), "Flip left to right"},
    {"flip top to bottom", nullptr, true, flipy, nullptr, buttonrule::any, true, true, 0, nullptr, icon(17), topic(17), "Flip top to bottom"},
    {"clear", nullptr, true, erasedata, nullptr, buttonrule::any, true, true, 0, nullptr, icon(18), topic(18), "Clear the edit area"},
    {"delete slot", nullptr, true, deleteslot, nullptr, buttonrule::any, true, true, 0, nullptr, icon(19), topic(19), "Delete the slot"},
    {"insert slot", nullptr, true, insertslot, nullptr, buttonrule::any, true, true, 0, nullptr, icon(20), topic(20), "Insert a slot"},
    {"text", nullptr, true, text, nullptr, buttonrule::any, false, true, 0, nullptr, icon(21), topic(21), "Text: stamps typed text onto the picture page"},
    {"pictures", nullptr, true, loadsavepic, nullptr, buttonrule::any, true, true, 0, nullptr, icon(22), topic(22), "Pictures: load or save a picture or a single sprite"},
    {"delete all", nullptr, true, cmd_deleteall, nullptr, buttonrule::any, true, true, 0, nullptr, icon(23), topic(23), "Delete all: OK deletes every sprite"},
    {"clear page", nullptr, true, clearpage, nullptr, buttonrule::any, true, true, 0, nullptr, icon(24), topic(24), "Clear the picture page: choose its colour"},
    {"undo", nullptr, true, putundo, nullptr, buttonrule::any, true, false, 0, nullptr, icon(25), topic(25), "Undo: the edit area as it was when the tool was chosen"},
    {"load", nullptr, true, cmd_loadsprites, nullptr, buttonrule::any, true, true, ctrl('o'), "Ctrl+O", icon(26), topic(26), "Load: choose a sprite file"},
    {"save", nullptr, true, cmd_savesprites, nullptr, buttonrule::any, true, true, ctrl('s'), "Ctrl+S", icon(27), topic(27), "Save: choose or type the sprite file's name"},
    {"quit", nullptr, true, cmd_quit, nullptr, buttonrule::any, false, true, ctrl('q'), "Ctrl+Q", icon(28), topic(28), "Quit: OK ends the editor"},
    {"other bank", nullptr, true, cmd_switchbank, nullptr, buttonrule::any, false, false, 0, nullptr, icon(29), topic(29), "The second bank of tools: choose one"},
    {"quarter turn", nullptr, true, quarterturn, nullptr, buttonrule::any, true, true, 0, nullptr, icon(30), topic(30), "Quarter turn"},
    {"rotate", nullptr, true, freerotate, nullptr, buttonrule::any, true, true, 0, nullptr, icon(31), topic(31), "Rotate: choose the angle and the frames"},
    {"stretch the edit area", nullptr, true, stretchedit, nullptr, buttonrule::any, true, true, 0, nullptr, icon(32), topic(32), "Stretch the edit area: hold the left button; the right button ends"},
    {"stretch the page", nullptr, true, stretchpage, nullptr, buttonrule::any, true, true, 0, nullptr, icon(33), topic(33), "Stretch the picture page: hold the left button; the right button ends"},
    {"grab", nullptr, true, grabarea, nullptr, buttonrule::any, true, true, 0, nullptr, icon(34), topic(34), "Grab: click two corners on the picture page"},
    {"put", nullptr, true, putspr, nullptr, buttonrule::any, true, true, 0, nullptr, icon(35), topic(35), "Put: a left click on the picture page stamps, the right button ends"},
    {"copy sprites", nullptr, true, copy, nullptr, buttonrule::any, false, true, 0, nullptr, icon(36), topic(36), "Copy sprites: set the run and where it goes"},
    {"pointer shape", nullptr, true, cursor, nullptr, buttonrule::any, true, true, 0, nullptr, icon(37), topic(37), "Pointer designer: a mouse button ends, S saves"},
    {"grid grab", nullptr, true, gridgrab, nullptr, buttonrule::any, true, true, 0, nullptr, icon(38), topic(38), "Grid grab: set the grid, then View or Grab"},
    {"remap", nullptr, true, remap, nullptr, buttonrule::any, true, true, 0, nullptr, icon(39), topic(39), "Remap: choose a palette file"},
    {"grab into the slot", nullptr, true, grabslot, nullptr, buttonrule::any, true, true, 0, nullptr, icon(40), topic(40), "Grab into the slot: click two corners; the right button cancels"},
    {"put back", nullptr, true, wputlast, nullptr, buttonrule::any, true, true, 0, nullptr, icon(41), topic(41), "Put back onto the picture page"},
    {"load a sequence", nullptr, true, aniload, nullptr, buttonrule::any, true, true, 0, nullptr, icon(42), topic(42), "Load a sequence: choose an animation file"},
    {"save a sequence", nullptr, true, anisave, nullptr, buttonrule::any, true, true, 0, nullptr, icon(43), topic(43), "Save a sequence: choose or type the animation file's name"},
    {"animate", nullptr, true, anspr, nullptr, buttonrule::any, true, true, 0, nullptr, icon(44), topic(44), "Animate: set the frames and play them"},
    {"shrink", nullptr, true, cmd_shrink, nullptr, buttonrule::any, true, true, 0, nullptr, icon(45), topic(45), "Shrink the sprite"},
    {"trim", nullptr, true, cmd_trim, nullptr, buttonrule::any, true, true, 0, nullptr, icon(46), topic(46), "Trim the sprite"},
    {"trim all", nullptr, true, cmd_trimall, nullptr, buttonrule::any, true, true, 0, nullptr, icon(47), topic(47), "Trim every sprite"},
    {"macro start", nullptr, true, macro_start, nullptr, buttonrule::any, true, true, 0, nullptr, icon(48), topic(48), "Macro: recording your clicks"},
    {"macro stop", nullptr, true, macro_stop, nullptr, buttonrule::any, true, true, 0, nullptr, icon(49), topic(49), "Macro: recording stopped"},
    {"macro play", nullptr, true, macro_replay, repeatsetting, buttonrule::split, true, true, 0, nullptr, icon(50), topic(50), "Macro play: a key stops it"},
    {"macro load", nullptr, true, macro_load, nullptr, buttonrule::any, false, true, 0, nullptr, icon(51), topic(51), "Macro load: choose a macro file"},
    {"macro save", nullptr, true, macro_save, nullptr, buttonrule::any, false, true, 0, nullptr, icon(52), topic(52), "Macro save: choose or type the macro file's name"},
    {"font", nullptr, true, cmd_makefont, nullptr, buttonrule::any, true, true, 0, nullptr, icon(53), topic(53), "Font: slots 0 to 127 into a font file"},
    {"nothing", nullptr, true, nullptr, nullptr, buttonrule::any, false, true, 0, nullptr, icon(54), topic(54), "Nothing: this button does nothing"},
    {"title", nullptr, true, titlescreen, nullptr, buttonrule::any, false, true, 0, nullptr, icon(55), topic(55), "The title picture"},
    {"setup", nullptr, true, do_setup, nullptr, buttonrule::any, true, true, 0, nullptr, icon(56), topic(56), "Setup: colour lock, sound and backups"},
    {"shell", nullptr, true, cmd_shell, nullptr, buttonrule::any, false, true, 0, nullptr, icon(57), topic(57), "Shell: the command interpreter"},
    {"free memory", nullptr, true, cmd_freememory, nullptr, buttonrule::any, false, true, 0, nullptr, icon(58), topic(58), "Free memory"},
    {"first bank", nullptr, true, cmd_switchbank, nullptr, buttonrule::any, false, false, 0, nullptr, icon(59), topic(59), "The first bank of tools: choose one"},
};

void showtoolline(int t) { zep_status_text(rowoftool(t).line); }

void (*buttonaction(const tool_row& r, int16_t buttons))() {
    switch (r.rule) {
    case buttonrule::right_only: return rightalone(buttons) ? r.right : nullptr;
    case buttonrule::split: return rightaction(buttons) ? r.right : buttons & 1 ? r.left : nullptr;
    default: return r.left;
    }
}
