// Dialog widgets: question, message box, pointers, arrows, beeps.
#include "editor/sprdialog.h"

#include "editor/sprcommon.h"
#include "editor/sprinput.h"
#include "editor/sprmain.h"
#include "editor/sprsetup.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

// Three small letters Z running from the top-left down to the right.
const uint16_t busycursor[32] = {
    0x03FF, 0x03FF, 0x03FF, 0xC7FF, 0x83FF, 0x001F, 0x001F, 0xFC3F,
    0xFC1F, 0xF800, 0xF800, 0xFFE0, 0xFFE0, 0xFFE0, 0xFFFF, 0xFFFF,
    0x0000, 0x7800, 0x0800, 0x1000, 0x2000, 0x7800, 0x03C0, 0x0080,
    0x0100, 0x03C0, 0x000E, 0x0004, 0x000E, 0x0000, 0x0000, 0x0000,
};

int dialogkey() {
    while (zep_key_waiting()) {
        int k = getch();
        if (k == 0) {
            getch();  // a key without a character: not an answer
            continue;
        }
        if (k == 13 || k == 27) return k;
    }
    return -1;
}

int16_t yesno(const char* question) {
    msetbounds(45, 94, 275, 114);
    moff();
    savescreen();
    wbutt(40, 80, 279, 120);
    wbutt(45, 94, 160, 114);
    wbutt(160, 94, 275, 114);
    // A dark copy, then a light one a pixel up and left: embossed text.
    wtexttransparent(0);
    wtextcolor(255);
    wouttextxy(50, 85, nullptr, question);
    wouttextxy(95, 101, nullptr, "OK");
    wouttextxy(193, 101, nullptr, "CANCEL");
    wtextcolor(253);
    wouttextxy(49, 84, nullptr, question);
    wouttextxy(94, 100, nullptr, "OK");
    wouttextxy(192, 100, nullptr, "CANCEL");
    wsound(1300);
    delay(100);
    nosound();
    mon();
    // The pointer cannot leave the two buttons, so any click answers;
    // Enter answers OK and Escape CANCEL.
    int key = -1;
    do {
        readmouse();
        key = dialogkey();
    } while (pbut == 0 && !zep_quit_requested && key < 0);
    const int16_t answer = key >= 0 ? (key == 13 ? 1 : 0) : (pbut != 0 && px < 160) ? 1 : 0;
    moff();
    restorescreen();
    freepointer();
    mon();
    noclick();
    return answer;
}

void messagebox(const char* text) {
    moff();
    const int16_t h = int16_t(wgettextwidth(text, nullptr) / 2);
    wbutt(int16_t(152 - h), 92, int16_t(168 + h), 108);
    wtextcolor(255);
    wtextbackground(254);
    wtexttransparent(2);
    wouttextxy(int16_t(160 - h), 94, nullptr, text);
    mon();
    mouseshape(0, 0, busycursor);
}

void restoremouseshape() { mouseshape(0, 0, zepnormalcursor); }

void varrow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t type, int16_t size) {
    wline(x1, y1, x2, y2);
    for (int16_t i = 0; i <= size; i++) {
        switch (type) {
            case 0: wline(int16_t(x1 - i), int16_t(y1 - 1 + i), int16_t(x1 + i), int16_t(y1 - 1 + i)); break;
            case 1: wline(int16_t(x1 - i), int16_t(y1 + 1 - i), int16_t(x1 + i), int16_t(y1 + 1 - i)); break;
            case 2: wline(int16_t(x1 - 1 + i), int16_t(y1 - i), int16_t(x1 - 1 + i), int16_t(y1 + i)); break;
            case 3: wline(int16_t(x1 + 1 - i), int16_t(y1 - i), int16_t(x1 + 1 - i), int16_t(y1 + i)); break;
            default: return;
        }
    }
}

void wsound(int16_t frequency) {
    if (set_sound != 0 && frequency > 0) sound(uint32_t(frequency));
}
