// Keys and the wheel on the main screen.
#include "editor/sprkeys.h"

#include "editor/sprdispatch.h"
#include "editor/sprdoc.h"
#include "editor/sprhist.h"
#include "editor/sprlayout.h"
#include "editor/sprinput.h"
#include "editor/sprscreen.h"
#include "editor/sprtooltable.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/pump.h"

constexpr int ctrl(char letter) { return letter - 'a' + 1; }

static void undostep() { hist_undo(); }
static void redostep() { hist_redo(); }
// O shows the previous slot under the edit area, Shift+O the next; the same
// key again hides it.
static void onionprevious() { doc_setonion(onion == -1 ? 0 : -1); }
static void onionnext() { doc_setonion(onion == 1 ? 0 : 1); }

const dockey doc_keys[] = {
    {ctrl('z'), undostep, "Ctrl+Z"},
    {ctrl('y'), redostep, "Ctrl+Y"},
    {KEY_CTRL_SHIFT_Z, redostep, "Ctrl+Shift+Z"},
    {'o', onionprevious, "O"},
    {'O', onionnext, "Shift+O"},
};
const int doc_key_count = int(sizeof doc_keys / sizeof doc_keys[0]);

static void clicktool(int16_t t) {
    const int bank = t / TOOLS_PER_BANK;
    // A tool of the other bank: show its bank first, as a user would.
    if (bank != toolbank) {
        const hitarea b = toolhit(toolcolumn(TOOL_BANK), toolrow(TOOL_BANK));
        clickat(midx(b.r), midy(b.r));
    }
    const hitarea h = toolhit(toolcolumn(t), toolrow(t));
    clickat(midx(h.r), midy(h.r));
}

static void onekey(int key) {
    for (int i = 0; i < doc_key_count; i++)
        if (doc_keys[i].key == key) {
            doc_keys[i].run();
            return;
        }
    // Tool letters work with either case.
    if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
    for (int16_t t = 0; t < TOOLS; t++)
        if (rowoftool(t).key && rowoftool(t).key == key) {
            clicktool(t);
            return;
        }
}

static uint32_t wheel_poll = 0;

void mainkeys() {
    while (zep_key_waiting()) {
        int k = getch();
        if (k == 0) k = 0x100 | getch();
        onekey(k);
        if (tool == TOOL_QUIT) return;
    }
    // Steps turned while another screen polled (a dialog, a drag) are not
    // for the main screen: only those of the pass just polled count.
    int steps = zep_wheel_take();
    const bool fresh = wheel_poll == 0 || readmouse_count == wheel_poll + 1;
    wheel_poll = readmouse_count;
    if (!fresh) return;
    // Turned away from the user: the previous slot; towards: the next.
    for (; steps > 0; steps--) clickat(midx(PREV_AREA.r), midy(PREV_AREA.r));
    for (; steps < 0; steps++) clickat(midx(NEXT_AREA.r), midy(NEXT_AREA.r));
}
