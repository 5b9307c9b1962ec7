// Start-up, the main loop, shutdown and the title screen.
#include "editor/sprmain.h"

#include <cstdlib>
#include <cstring>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprdispatch.h"
#include "editor/sprfiles.h"
#include "editor/sprhist.h"
#include "editor/sprani.h"
#include "editor/sprcolor.h"
#include "editor/sprinput.h"
#include "editor/sprkeys.h"
#include "editor/sprrecover.h"
#include "editor/sprres.h"
#include "editor/sprscreen.h"
#include "editor/sprtooltable.h"
#include "editor/sprsetup.h"
#include "editor/sprslots.h"
#include "toolkit/device/dosdir.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/formats/libr.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/formats/wpcx.h"
#include "toolkit/wfile.h"
#include "toolkit/wscpoly.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"
#include "toolkit/os/os.h"

// Brings the editor up, runs its polling loop and takes it down again. sprmain records the
// start-up directory and drive first, because titlescreen switches to them, and allocates
// background and clipboard before anything draws into them. The interface is drawn off screen into
// background and then dissolved into view. After that mainloop polls the mouse, hands presses and
// keys on, and ends once tool becomes TOOL_QUIT.
char origpath[ORIGPATH_SIZE];
unsigned origdisk;
block background = nullptr;
block clipboard = nullptr;
block sprtools[SPRTOOLS_SLOTS];
int16_t dissolve[WDISSOLVE_VALUES];
uint8_t palette[WPAL_BYTES];

static const char LIBRARY[] = "zize.dat";

// Fills the shared palette as well as the display, since fades, picture saves and the recovery
// hash read the array.
void changepalette256() {
    wloadpalette(resourcepath("default.pal").c_str(), palette);
    wsetpalette(0, 255, palette);
}

// A library fatal ends the editor as any fatal error does: in text mode,
// with the message shown there.
static void library_fatal(const char* message) { zep_fatal("%s", message); }

static void selectlibrary() {
    setlib(resourcepath(LIBRARY).c_str());
    setpassword("");
}

void titlescreen() {
    moff();
    savescreen();
    wcls(0);
    unsigned olddisk = dos_getdrive();
    const std::string oldpath = os_getcwd();
    dos_setdrive(origdisk);
    if (origpath[0] && os_chdir(origpath) != 0) { /* the library is looked up by full path anyway */ }
    selectlibrary();
    uint8_t pcxpal[WPAL_BYTES];
    memset(pcxpal, 0, sizeof pcxpal);
    block title = wloadpcx("zize.pcx", pcxpal);
    uint8_t black[WPAL_BYTES];
    memset(black, 0, sizeof black);
    wsetpalette(0, 255, black);
    if (title) {
        wputblock(0, 0, title, 0);
        wfreeblock(title);
    }
    // A key or a click ends the fades and the pause early: they run
    // through at once, to the same screen and palette.
    zep_skippable(true);
    wfade_in(0, 255, 2, pcxpal);
    wtextcolor(0);
    wtexttransparent(0);
    wouttextxy(30, 180, nullptr, "ZEP Sprite Editor 5.0");
    wouttextxy(30, 190, nullptr, "By the zepsprite developers");
    wsound(1300);
    delay(100);
    nosound();
    delay(2000);
    fullclip();
    wfade_out(0, 255, 2, pcxpal);
    wputblock(0, 0, background, 0);
    mon();
    freepointer();
    wfade_in(0, 255, 2, palette);
    zep_skippable(false);
    closelibr();
    dos_setdrive(olddisk);
    if (!oldpath.empty() && os_chdir(oldpath.c_str()) != 0) { /* stays in the start-up directory */ }
}

static void quitquestion() {
    // Closing the window asks the quit button's question.
    zep_quit_requested = 0;
    const uint64_t typed = zep_keys_typed();
    int16_t previous = tool;
    moff();
    drawtoolframe(0);
    mon();
    cmd_quit();
    if (tool != TOOL_QUIT) tool = previous;
    moff();
    drawtoolframe(253);
    mon();
    zep_keys_drop_since(typed);  // typed while the question showed
}

// Everything after the main loop: the set freed, the recovery copy gone, the
// screen dissolved to black and the machine put back; the exit status.
static int finish() {
    wfreesprites(sprites, 0, SPR_LASTSLOT);
    recover_clean_quit();
    moff();
    wsetscreen(background);
    wcls(0);
    wnormscreen();
    wdissolve(background, dissolve, 0);
    wfreeblock(background);
    wfreeblock(clipboard);
    background = clipboard = nullptr;
    freebuttons();
    if (filefont) wfreefont(filefont);
    filefont = nullptr;
    mdeinit();
    wdeinitpoly();
    wsetmode(3);
    return 0;
}

// A close inside a command (a drag, a dialog, a sub-screen, the file
// selector): the quit question over what shows; OK ends the program from
// there, CANCEL goes on where it was.
static void closeinside() {
    if (ZEP_SYS.mode != 0x13) return;  // the main loop asks once it runs again
    zep_quit_requested = 0;
    zep_set_quit_asking(true);
    const bool quit = yesno_over("QUIT: Are you sure?");
    zep_set_quit_asking(false);
    if (quit) exit(finish());
}

void mainloop() {
    close_answer = closeinside;
    do readmouse_main();
    while (pbut);
    hist_reset();
    uint64_t steps_at_press = 0;  // the steps kept when the buttons went down
    bool pressed = false;
    while (tool != TOOL_QUIT) {
        showtoolline(tool);
        readmouse_main();
        if (pbut && !pressed) steps_at_press = hist_steps_kept();
        pressed = pbut != 0;
        if (PALETTE_HOVER.holds(px, py)) {
            if (in_color_box == 0) {
                in_color_box = 1;
                moff();
            }
            highlight_color();
        } else if (in_color_box == 1) {
            mon();
            in_color_box = 0;
        }
        if (pbut) checkmouse();
        // Each pass looks for a keystroke with an input poll of its own,
        // which paces the pass as the poll for the mouse does; it waits a
        // tick at most, so the timed work below (the autosave) still runs
        // when the mouse poll woke for it.
        if (tool != TOOL_QUIT) {
            if (!zep_key_waiting()) zep_poll_tick();
            mainkeys();
        }
        if (zep_quit_requested && tool != TOOL_QUIT) quitquestion();
        // With the buttons up, what the last stroke or command changed is one step.
        if (!pbut) hist_checkpoint();
        // A stroke the host cancelled (a second finger came down) is taken
        // back, when the step kept last is the one it made.
        if (!pbut && zep_stroke_cancelled() && hist_steps_kept() == steps_at_press + 1) hist_undo();
        recover_tick();
    }
}

int sprmain() {
    zep_set_library_fatal(library_fatal);
    const std::string cwd = os_getcwd();
    if (cwd.size() < sizeof origpath) memcpy(origpath, cwd.c_str(), cwd.size() + 1);
    else origpath[0] = 0;
    origdisk = dos_getdrive();
    spr_reset_state();
    use_colour_lock(coloroff);
    startup_detect();
    vga256();
    winitpoly(200);
    mon();
    for (int i = 0; i < 81; i++) {
        ans[i] = -1;
        ad[i] = 0;
    }
    for (block& b : sprites) b = nullptr;
    freepointer();
    moff();
    input_install();
    background = wnewblock(SCREEN);
    clipboard = wnewblock(SCREEN);
    mag = 2;
    if (!background || !clipboard) {
        wsetmode(3);
        zep_textprint("\nOut of memory error: Could not allocate the clipboard.\n\n");
        exit(-1);
    }
    wsetscreen(clipboard);
    wcls(0);
    wnormscreen();
    wmakedissolve(dissolve);
    titlescreen();

    selectlibrary();
    wsetscreen(background);
    getbuttons();
    filefont = wloadfont("little.wfn");
    wcls(0);
    drawscreen();
    wnormscreen();
    closelibr();
    changepalette256();

    selectlibrary();
    moff();
    wdissolve(background, dissolve, 0);
    closelibr();
    snum = 0;
    newsprite();
    mon();
    // The pointer was hidden once more than shown before the title screen
    // (while the screen was built); show it now, so it is there from the start.
    mon();
    zep_export_hook = write_work_for_host;
    recover_init();
    recover_offer();
    mainloop();
    return finish();
}
