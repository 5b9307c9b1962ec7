// The macro recorder and player, and the macro commands.
#include "editor/sprmacro.h"

#include "editor/sprcommon.h"
#include "editor/sprinput.h"

#include <vector>

#include "toolkit/formats/libr.h"
#include "toolkit/os/os.h"

#include <cstdlib>

#include "editor/sprdialog.h"
#include "editor/sprmain.h"
#include "editor/sprpanel.h"
#include "editor/sprscreen.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/wbutt.h"
#include "toolkit/wfile.h"
#include "toolkit/winput.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"
#include "toolkit/formats/wsave.h"

int16_t macrostate = 0;
FILE* macrofile = nullptr;
int16_t lastb = 0;
int16_t macrorepeat = 1;
int32_t buffersize = 2048;

static void closemacro() {
    if (macrofile) fclose(macrofile);
    macrofile = nullptr;
}

// A write that fails ends the recording; what was written stays, and a
// replay stops where the file stops.
void addmacrobuffer(int16_t x, int16_t y, int16_t buttons) {
    lastb = buttons;
    if (!macrofile) return;
    const uint16_t v[3] = {uint16_t(x), uint16_t(y), uint16_t(buttons)};
    uint8_t rec[MACRO_RECORD_BYTES];
    for (int i = 0; i < 3; i++) {
        rec[i * 2] = uint8_t(v[i]);
        rec[i * 2 + 1] = uint8_t(v[i] >> 8);
    }
    if (fwrite(rec, 1, sizeof rec, macrofile) != sizeof rec) {
        closemacro();
        macrostate = 0;
    }
}

// Writes the end record and closes the file.
static void endrecording() {
    if (macrostate != 1) return;
    addmacrobuffer(-1, -1, -1);
    closemacro();
    macrostate = 0;
}

// Next record of the replay; false at the end record or where the file
// holds no whole record.  Positions are kept on the screen and the button
// state to the bits a mouse reports.
static bool nextrecord(int16_t* x, int16_t* y, int16_t* b) {
    uint8_t rec[MACRO_RECORD_BYTES];
    if (!macrofile || fread(rec, 1, sizeof rec, macrofile) != sizeof rec) return false;
    const int16_t rx = int16_t(rec[0] | (rec[1] << 8));
    const int16_t ry = int16_t(rec[2] | (rec[3] << 8));
    const int16_t rb = int16_t(rec[4] | (rec[5] << 8));
    if (rx == -1) return false;
    *x = rx < 0 ? 0 : (rx > 319 ? 319 : rx);
    *y = ry < 0 ? 0 : (ry > 199 ? 199 : ry);
    *b = int16_t(rb & 0x0F);
    return true;
}

static void endreplay() {
    macrostate = 0;
    closemacro();
}

void macro_record(int16_t x, int16_t y, int16_t buttons) {
    if (macrostate == 1 && (buttons > 0 || buttons != lastb)) addmacrobuffer(x, y, buttons);
}

bool macro_replayed(int16_t* x, int16_t* y, int16_t* buttons) {
    // kbhit pumps when no key is waiting.
    if (kbhit()) {
        endreplay();
        while (kbhit()) getch();
        return false;
    }
    if (!nextrecord(x, y, buttons)) {
        macrorepeat--;
        bool more = macrorepeat > 0;
        if (more) {
            rewind(macrofile);
            // A macro without a single record has nothing to repeat.
            more = nextrecord(x, y, buttons);
        }
        if (!more) {
            macrorepeat = 1;
            endreplay();
            return false;
        }
    }
    return true;
}

void macro_start() {
    if (macrostate == 2) return;
    // A running recording starts again with an empty file.
    closemacro();
    macrofile = zep_fopen_output(MACRO_TEMP_NAME);
    macrostate = macrofile ? 1 : 0;
    lastb = 0;
    noclick();
}

void macro_stop() {
    if (macrostate != 1) return;
    endrecording();
}

void macro_replay() {
    if (macrostate == 2) return;
    // A recording in progress is finished first, so the replay reads a
    // complete file.
    endrecording();
    macrofile = zep_fopen_input(MACRO_TEMP_NAME);
    macrostate = macrofile ? 2 : 0;
    noclick();
}

constexpr panel MACRO_DIALOG = makepanel(MACRO_CONTROLS, MACRO_PANEL);
constexpr int MINUS = controlindex(MACRO_CONTROLS, "-"), PLUS = controlindex(MACRO_CONTROLS, "+"),
              OK_BUTTON = controlindex(MACRO_CONTROLS, "ok");

static void showrepeat() { zepprintf(MACRO_COUNT_X, MACRO_COUNT_Y, nullptr, "%4i", macrorepeat); }

static void writerepeat() {
    moff();
    wtexttransparent(2);
    wtextcolor(255);
    wtextbackground(254);
    showrepeat();
    mon();
}

void set_macro_repeat() {
    moff();
    wtextcolor(255);
    wtextbackground(254);
    wtexttransparent(0);
    panel_draw(MACRO_DIALOG);
    wtexttransparent(2);
    showrepeat();
    msetbounds(MACRO_PANEL);
    mon();
    // This dialog watches the live mouse record, not the input event.
    while (!zep_quit_requested) {
        zep_poll();
        // Enter and Escape close the count as OK does.
        if (dialogkey() >= 0) break;
        const int16_t but = mouse_read().but;
        if (but == 0) continue;
        bool changed = false;
        const int k = panel_hit(MACRO_DIALOG, mouse.x, mouse.y);
        if (k == MINUS) {
            if (macrorepeat > 1) macrorepeat--;
            changed = true;
        } else if (k == PLUS) {
            if (macrorepeat < MACRO_REPEAT_MAX) macrorepeat++;
            changed = true;
        } else if (k == OK_BUTTON) {
            break;
        }
        if (changed) {
            writerepeat();
            // The right button alone repeats the step on every pass.
            if (but & 1) noclick();
        }
    }
    freepointer();
}

int16_t copyfile(const char* source, const char* destination) {
    if (!source || !destination) return 1;
    // Copying a file onto itself would truncate it before it is read.
    if (os_same_file(source, destination)) return 0;
    // The copy replaces the destination only once it is complete.
    std::vector<uint8_t> data;
    if (!zep_loadfile_plain(source, data)) return 1;
    return zep_savefile(destination, data.data(), data.size()) ? 0 : 1;
}

// The load and save commands: a file chosen in the selector is copied onto
// or from the temporary macro file.
static void macro_copy(const char* title, bool load) {
    // A recording in progress is finished first so that the copy is whole.
    endrecording();
    fullclip();
    savescreen();
    char* name = wfilesel("smc", title, SELECTOR_X, SELECTOR_Y, background, load ? WFILE_LOAD : WFILE_SAVE);
    if (name) {
        if (load)
            copyfile(name, MACRO_TEMP_NAME);
        else
            copyfile(MACRO_TEMP_NAME, name);
        free(name);
    }
    moff();
    restorescreen();
    drawsprite();
    newsprite();
    mon();
}

void macro_load() {
    // The replay reads the temporary file; it is not replaced under it.
    if (macrostate == 2) return;
    macro_copy("Load a macro file", true);
}

void macro_save() { macro_copy("Save a macro file", false); }
