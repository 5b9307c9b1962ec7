// Commands on the slot set and the few machine commands of the tool grid.
#include "editor/sprslots.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprflip.h"
#include "editor/sprmain.h"
#include "editor/sprrecover.h"
#include "editor/sprscreen.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/wbutt.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"
#include "editor/sprinput.h"

// True when the key waiting first is Enter or Escape, which is then taken;
// any other key stays for whoever reads keys next.
static bool messagekey() {
    if (!zep_key_waiting()) return false;
    const int k = getch();
    if (k == 13 || k == 27) return true;
    zep_key_unget(k == 0 ? 0x100 | getch() : k);
    return false;
}

void timedmessage(const char* text) {
    moff();
    fullclip();
    savescreen();
    messagebox(text);
    // Two seconds, or until Enter or Escape (which the message takes).
    const uint64_t until = zep_now_us() + 2000000;
    while (zep_now_us() < until && !messagekey()) delay(20);
    moff();
    restorescreen();
    restoremouseshape();
    while (mouse_visibility() < 0) mon();
    noclick();
}

void delete_slot() {
    if (sprites[snum]) wfreeblock(sprites[snum]);
    for (int32_t i = snum; i < maxsprite; i++) sprites[i] = sprites[i + 1];
    sprites[maxsprite] = nullptr;
}

void insert_slot() {
    if (sprites[maxsprite]) return;
    for (int32_t i = maxsprite; i > snum; i--) sprites[i] = sprites[i - 1];
    sprites[snum] = nullptr;
}

void cmd_deleteall() {
    noclick();
    if (yesno("Delete all sprites?")) {
        wfreesprites(sprites, 0, SPR_LASTSLOT);
        snum = 0;
        moveslider();
        newsprite();
    }
    drawcross();
}

void cmd_quit() {
    // Closing the window while this question shows (or while it waits for
    // the buttons to be let go) is the emergency exit.
    zep_set_quit_asking(true);
    noclick();
    tool = yesno("QUIT: Are you sure?") ? TOOL_QUIT : 0;
    zep_set_quit_asking(false);
}

void cmd_switchbank() {
    fullclip();
    toolbank = int16_t(1 - toolbank);
    moff();
    drawtoolicons();
    mon();
}

static bool editable(block b) { return b && wgetblockwidth(b) <= 64 && wgetblockheight(b) <= 64; }

void cmd_shrink() {
    noclick();
    if (yesno("Shrink current sprite?") && editable(sprites[snum])) {
        shrinkspr(snum);
        drawsprite();
    }
    drawcross();
    newsprite();
}

void cmd_trim() {
    noclick();
    if (yesno("Trim current sprite?")) {
        block b = sprites[snum];
        if (editable(b))
            trimspr(snum);
        else if (b)
            timedmessage("Sprite is larger than 64x64!");
    }
    drawsprite();
    drawcross();
}

void cmd_trimall() {
    noclick();
    if (yesno("Trim all sprites?")) {
        for (int32_t i = 0; i <= maxsprite; i++)
            if (editable(sprites[i])) trimspr(int16_t(i));
    }
    drawsprite();
    drawcross();
}

void cmd_shell() {
    moff();
    savescreen();
    mdeinit();
    wsetmode(3);
    if (const char* why = shell_unavailable()) {
        zep_textprint("%s\n\nPress any key to return to the editor.\n", why);
        getch();
    } else {
        // The shell may never come back (a logout while it is open): the
        // recovery copy is made current before it starts.
        std::string failed;
        if (recover_write_now(&failed) < 0)
            recover_report("unsaved sprites could not be kept before the shell", failed, nullptr);
        zep_textprint("Type 'EXIT' to return to the ZEP Sprite Editor\n\n");
        if (spawnlp_shell() == -1 && errno != EINTR) zep_textprint("Error from spawn: %s\n", strerror(errno));
    }
    vga256();
    minit();
    moff();
    restorescreen();
    wsetpalette(0, 255, palette);
    mon();
    mon();
}

void cmd_freememory() {
    moff();
    savescreen();
    wbutt(1, 1, 318, 19);
    wtextcolor(255);
    wtexttransparent(0);
    zepprintf(10, 4, nullptr, "Free memory:%luk", (unsigned long)(getmemfree() / 1024));
    wsound(1300);
    delay(100);
    nosound();
    mon();
    do readmouse();
    while (!pbut);
    moff();
    restorescreen();
    mon();
    noclick();
}
