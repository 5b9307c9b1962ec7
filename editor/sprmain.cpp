// Start-up, the main loop and shutdown.  The steps that need the later
// subsystems are placeholders, named so, until those land.
#include "editor/sprmain.h"

#include <unistd.h>

#include <cstring>

#include "toolkit/device/dosdir.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/wscreen.h"

static char origpath[128];
static unsigned origdisk;
static block background, clipboard;
static int16_t tool_placeholder = 0;

static void placeholder_startup_detect() {
    if (!vgadetected() || minit() == 0) {
        zep_textprint("No VGA or mouse.\n");
        exit(1);
    }
}
static void placeholder_titlescreen() {}
static void placeholder_editor_screen() {}

void mainloop() {
    do zep_poll();
    while (mouse.but);
    while (tool_placeholder != 28) {
        zep_poll();
        while (kbhit()) getch();
        if (zep_quit_requested) tool_placeholder = 28;
    }
}

int sprmain() {
    if (!getcwd(origpath, sizeof origpath)) origpath[0] = 0;
    origdisk = dos_getdrive();
    wsetmode(3);
    placeholder_startup_detect();
    vga256();
    mon();
    msetbounds(0, 0, 319, 199);
    moff();
    background = wnewblock(0, 0, 319, 199);
    clipboard = wnewblock(0, 0, 319, 199);
    if (!background || !clipboard) {
        wsetmode(3);
        zep_textprint("\nOut of memory error: Could not allocate the clipboard.\n\n");
        exit(-1);
    }
    wsetscreen(clipboard);
    wcls(0);
    wnormscreen();
    placeholder_titlescreen();
    placeholder_editor_screen();
    mon();
    mainloop();
    moff();
    wfreeblock(background);
    wfreeblock(clipboard);
    mdeinit();
    wsetmode(3);
    return 0;
}
