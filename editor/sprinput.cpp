#include "editor/sprinput.h"

#include "editor/sprmacro.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/winput.h"

int16_t px = 0, py = 0, pbut = 0;

static void live_event() {
    const mouse_rec m = mouse_read();
    px = m.x;
    py = m.y;
    pbut = m.but;
}

uint32_t readmouse_count = 0;

void (*close_answer)() = nullptr;
// Whether the question of a close is showing: its polls read the live
// pointer and are neither replayed nor recorded.
static bool answering = false;

void readmouse() {
    if (zep_quit_requested && close_answer && !answering) {
        answering = true;
        close_answer();
        answering = false;
    }
    readmouse_main();
}

void readmouse_main() {
    readmouse_count++;
    if (answering) {
        zep_poll();
        live_event();
        return;
    }
    if (macrostate == 2) {
        int16_t x, y, b;
        if (!macro_replayed(&x, &y, &b)) {
            live_event();
            return;
        }
        px = x;
        py = y;
        pbut = b;
        // The pointer follows the replay, so what reads it directly agrees.
        msetxy(px, py);
        return;
    }
    zep_poll();
    live_event();
    macro_record(px, py, pbut);
}

static void readmouse_hook(int16_t* x, int16_t* y, int16_t* buttons) {
    readmouse();
    *x = px;
    *y = py;
    *buttons = pbut;
}

void input_install() { zep_set_input_reader(readmouse_hook); }
