// Stand-ins for tools and commands that later modules provide, and the
// small colour-box routines the editor screen needs meanwhile.
#include "editor/sprlater.h"

#include "editor/sprmacro.h"
#include "editor/sprscreen.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/video.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

int16_t blw = 0, blh = 0;
int16_t ans[81];
int16_t ad[81];
int16_t in_color_box = 0;

void placeholder_doline() {}
void placeholder_dobox() {}
void placeholder_docircle() {}
void placeholder_dopoly() {}
void placeholder_filler() {}
void placeholder_change() {}
void placeholder_which() {}
void placeholder_cut() {}
void placeholder_paste() {}
void placeholder_setspray() {}
void placeholder_clearpage() {}
void placeholder_resizespr(int16_t) {}
void placeholder_getspr() {}
void placeholder_putspr() {}
void placeholder_wputlast() {}
void placeholder_mouseshapemenu() {}
void placeholder_anifiles() {}
void placeholder_anspr() {}
void placeholder_onlinehelp() {}
void placeholder_editcol() {}
void placeholder_remap_sprites() {}
int16_t placeholder_choosecolor(int16_t, int16_t) { return -1; }

void drawcol(int16_t which) {
    uint8_t c = which == 1 ? col : col2;
    int16_t x = which == 1 ? 3 : 84;
    moff();
    wsetcolor(c);
    wbar(x, 173, int16_t(x + 28), 191);
    wtextcolor(1);
    wtextbackground(0);
    wtexttransparent(2);
    zepprintf(int16_t(x + 2), 178, nullptr, "%i", int(c));
    mon();
}

void highlight_color() {
    int k = (px - 2) / 3 + 32 * ((py - 133) / 4);
    if (k < 0 || k > 255) return;
    int16_t x = int16_t(2 + 3 * (k % 32)), y = int16_t(133 + 4 * (k / 32));
    const uint8_t colours[3] = {0, 1, uint8_t(k)};
    for (uint8_t c : colours) {
        wsetcolor(c);
        wrectangle(x, y, int16_t(x + 2), int16_t(y + 3));
        wretrace();
    }
}
