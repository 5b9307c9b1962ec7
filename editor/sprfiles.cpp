// Loading and saving sprite files, and the sprite-to-font command.
#include "editor/sprfiles.h"

#include "editor/sprcommon.h"
#include "editor/sprrecover.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "editor/sprani.h"
#include "editor/sprdialog.h"
#include "editor/sprfont.h"
#include "editor/sprmain.h"
#include "editor/sprscreen.h"
#include "editor/sprsetup.h"
#include "editor/sprslots.h"
#include "toolkit/device/mouse.h"
#include "toolkit/formats/bytes.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/formats/wsave.h"
#include "toolkit/wfile.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"
#include "toolkit/formats/wsave.h"
#include "toolkit/os/os.h"

static const char SIGNATURE[] = " Sprite File ";  // 13 characters, no terminator in the file

int16_t savesprites(const uint8_t* pal, const char* name) {
    // The toolkit's writer completes the new file before it refreshes the
    // backup and replaces the old file; any failure leaves both as they were.
    return ::savesprites(pal, name, sprites, set_backup ? 1 : 0);
}

int write_work_for_host(const char* set, const char* seq) {
    const bool ok = ::savesprites(palette, set, sprites, 0) == 0;
    return ok && anisave(seq) ? 0 : 1;
}

// 1 when the file opens and starts with a sprite file's signature.
static int issprfile(const char* name, int* opened, std::string* why) {
    const char* reason = nullptr;
    const int fd = zep_open_input(name, &reason);
    *opened = fd >= 0;
    if (fd < 0) {
        *why = plainreason(reason, false);
        return 0;
    }
    FILE* f = os_fdopen(fd, "rb");
    if (!f) {
        *opened = 0;
        return 0;
    }
    uint8_t head[15];
    size_t n = fread(head, 1, sizeof head, f);
    fclose(f);
    return n == sizeof head && strncasecmp(reinterpret_cast<char*>(head + 2), SIGNATURE, 13) == 0;
}

void cmd_loadsprites() {
    fullclip();
    if (recover_set_unsaved()) {
        noclick();
        if (!yesno("Sprites not saved. Load anyway?")) return;
    }
    moff();
    savescreen();
    mon();
    fname = wfilesel("spr", "Load a sprite file", SELECTOR_X, SELECTOR_Y, background, WFILE_LOAD);
    if (!fname) {
        moff();
        restorescreen();
        mon();
        return;
    }
    int opened = 0;
    const char* problem = nullptr;
    std::string why, told;
    messagebox("Loading Sprites...");
    if (!issprfile(fname, &opened, &why)) {
        // The set in memory stays as it is: nothing is freed for a file
        // that cannot be read.
        problem = opened ? "Not a sprite file!" : "Cannot open the file!";
        if (!opened && !why.empty()) {
            told = std::string(problem) + "\n" + why;
            problem = told.c_str();
        }
    } else {
        static block loaded[SPR_SLOTS];
        uint8_t pal[768];
        for (block& b : loaded) b = nullptr;
        if (wloadsprites(pal, fname, loaded, 0, SPR_LASTSLOT) != 0) {
            problem = "Cannot open the file!";
        } else {
            wfreesprites(sprites, 0, SPR_LASTSLOT);
            for (int i = 0; i < SPR_SLOTS; i++) sprites[i] = loaded[i];
            memcpy(palette, pal, sizeof pal);
        }
    }
    maxsprite = SPR_LASTSLOT;
    imposeinterfacecolours(palette, false);
    wsetpalette(0, 255, palette);
    if (!problem) recover_mark_saved();
    free(fname);
    fname = nullptr;
    restoremouseshape();
    moff();
    restorescreen();
    mon();
    if (problem) {
        timedmessage(problem);
        return;
    }
    snum = 0;
    moveslider();
    drawsprite();
    newsprite();
}

void cmd_savesprites() {
    fullclip();
    moff();
    savescreen();
    mon();
    fname = wfilesel("spr", "Save a sprite file", SELECTOR_X, SELECTOR_Y, background, WFILE_SAVE);
    maxsprite = SPR_LASTSLOT;
    int16_t result = 0;
    const bool chosen = fname != nullptr;
    if (fname) {
        messagebox("Saving Sprites...");
        result = savesprites(palette, fname);
        free(fname);
        fname = nullptr;
        restoremouseshape();
    }
    moff();
    restorescreen();
    mon();
    if (result != 0) {
        const std::string why = plainreason(zep_savefile_reason(), true);
        timedmessage(why.empty() ? "Could not save the sprites!" : ("Could not save the sprites!\n" + why).c_str());
    }
    else if (chosen) recover_mark_saved();
    drawsprite();
    newsprite();
}

void cmd_makefont() {
    // The question takes any button still down as its answer: let go of the
    // tool button first, as the other questions do.
    noclick();
    if (!yesno("Convert sprites to a font?")) return;
    moff();
    savescreen();
    mon();
    fname = wfilesel("wfn", "Save a font file", SELECTOR_X, SELECTOR_Y, background, WFILE_SAVE);
    if (fname) {
        create_font(fname);
        free(fname);
        fname = nullptr;
    }
    moff();
    restorescreen();
    mon();
}
