// Dialog widgets: question, message box, pointers, arrows, beeps.
#include "editor/sprdialog.h"

#include "editor/sprcommon.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "editor/sprinput.h"
#include "editor/sprmain.h"
#include "editor/sprpanel.h"
#include "editor/sprscreen.h"
#include "toolkit/os/os.h"
#include "editor/sprsetup.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/wline.h"
#include "toolkit/wpal.h"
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

constexpr panel QUESTION = makepanel(QUESTION_CONTROLS, QUESTION_BOUNDS);
constexpr int OK_BUTTON = controlindex(QUESTION_CONTROLS, "ok");

int16_t yesno(const char* question) {
    msetbounds(QUESTION_BOUNDS);
    moff();
    savescreen();
    // A dark copy, then a light one a pixel up and left: embossed text.
    wtexttransparent(0);
    wtextcolor(255);
    panel_draw(QUESTION);
    wouttextxy(QUESTION_TEXT_X, QUESTION_TEXT_Y, nullptr, question);
    wtextcolor(253);
    wouttextxy(int16_t(QUESTION_TEXT_X - 1), int16_t(QUESTION_TEXT_Y - 1), nullptr, question);
    for (const control& c : QUESTION_CONTROLS)
        if (c.label) wouttextxy(int16_t(c.lx - 1), int16_t(c.ly - 1), nullptr, c.label);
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
    // A replayed click may lie off the buttons.
    const int hit = pbut != 0 ? panel_hit_held(QUESTION, px, py) : -1;
    const int16_t answer = key >= 0 ? (key == 13 ? 1 : 0) : hit == OK_BUTTON ? 1 : 0;
    moff();
    restorescreen();
    freepointer();
    mon();
    noclick();
    return answer;
}

int16_t yesno_over(const char* question) {
    uint8_t* const surface = abuf;
    const zep_sys_rec sys = ZEP_SYS;
    const int16_t clip[4] = {tx, ty, bx, by};
    const uint8_t colour = currentcolor;
    const int16_t text[4] = {fore, back, trans, grid};
    int16_t bounds[4];
    mgetbounds(&bounds[0], &bounds[1], &bounds[2], &bounds[3]);
    uint16_t shape[32];
    memcpy(shape, mouse_current_shape(), sizeof shape);
    const int16_t hotx = mouse_hotx(), hoty = mouse_hoty();
    // A dialog may keep the screen under it in background: keep a copy.
    const size_t saved = background ? size_t(wgetblockwidth(background)) * size_t(wgetblockheight(background)) : 0;
    block under = saved ? wallocblock(wgetblockwidth(background), wgetblockheight(background)) : nullptr;
    if (under) memcpy(wblockpixels(under), wblockpixels(background), saved);
    noclick();
    wnormscreen();
    fullclip();
    wtextgrid(0);
    restoremouseshape();
    int hidden = 0;
    for (; mouse_visibility() < 0; hidden++) mon();
    const int16_t answer = yesno(question);
    for (; hidden > 0; hidden--) moff();
    mouseshape(hotx, hoty, shape);
    msetbounds(bounds[0], bounds[1], bounds[2], bounds[3]);
    if (under) {
        memcpy(wblockpixels(background), wblockpixels(under), saved);
        wfreeblock(under);
    }
    abuf = surface;
    ZEP_SYS = sys;
    tx = clip[0];
    ty = clip[1];
    bx = clip[2];
    by = clip[3];
    currentcolor = colour;
    fore = text[0];
    back = text[1];
    trans = text[2];
    grid = text[3];
    return answer;
}

void messagebox(const char* text) {
    moff();
    // One box for all the lines, each centred, the box around the widest.
    std::vector<std::string> lines;
    for (const char* p = text;;) {
        const char* nl = strchr(p, '\n');
        lines.emplace_back(p, nl ? size_t(nl - p) : strlen(p));
        if (!nl || lines.size() == size_t(MESSAGE_LINES)) break;
        p = nl + 1;
    }
    int16_t h = 0;
    for (const std::string& l : lines) h = std::max(h, int16_t(wgettextwidth(l.c_str(), nullptr) / 2));
    const int16_t n = int16_t(lines.size());
    wbutt(messageframe(h, n));
    wtextcolor(255);
    wtextbackground(254);
    wtexttransparent(2);
    for (int16_t i = 0; i < n; i++) {
        const int16_t w = int16_t(wgettextwidth(lines[size_t(i)].c_str(), nullptr) / 2);
        wouttextxy(int16_t(MESSAGE_CENTRE_X - w), messageliney(n, i), nullptr, lines[size_t(i)].c_str());
    }
    mon();
    mouseshape(0, 0, busycursor);
}

void imposeinterfacegreys(uint8_t* pal) {
    for (int i = 0; i < 3; i++)
        wsetrgb(uint8_t(253 + i), INTERFACE_GREYS[i][0], INTERFACE_GREYS[i][1], INTERFACE_GREYS[i][2], pal);
}

void imposeinterfacecolours(uint8_t* pal, bool white) {
    if (coloroff) return;
    imposeinterfacegreys(pal);
    if (white) wsetrgb(1, 63, 63, 63, pal);
}

std::string plainreason(const char* why, bool saving) {
    if (!why || !*why) return "";
    const std::string r = why;
    if (r == strerror(ENOENT)) return saving ? "No such directory" : "No such file";
    if (r == strerror(ENOSPC) || r == strerror(EDQUOT)) return "Disk full";
    if (r == strerror(EACCES) || r == strerror(EPERM)) return "Permission denied";
    if (r == strerror(EROFS)) return "Read-only disk";
    if (r == strerror(EISDIR) || r == "is a directory") return "Is a folder";
    if (r == strerror(ENOTDIR)) return "No such directory";
    std::string out = r;
    if (!out.empty()) out[0] = char(toupper(static_cast<unsigned char>(out[0])));
    return out;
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
