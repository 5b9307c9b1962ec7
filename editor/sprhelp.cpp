// Online help: help mode, the topic viewer and the topic index.
#include "editor/sprhelp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprdispatch.h"
#include "editor/sprinput.h"
#include "editor/sprmain.h"
#include "editor/sprres.h"
#include "editor/sprscreen.h"
#include "editor/sprtooltable.h"
#include "toolkit/device/dosdir.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/wbutt.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"
#include "toolkit/formats/wsave.h"
#include "toolkit/os/os.h"

// A small arrow at the top left beside a question mark.
const uint16_t helpcursor[32] = {
    0x07FF, 0x07FF, 0x0FFF, 0x07FF, 0x2387, 0xF103, 0xF801, 0xFE01,
    0xFF21, 0xFFC3, 0xFF87, 0xFF87, 0xFF87, 0xFF87, 0xFF87, 0xFFCF,
    0x0000, 0x7000, 0x6000, 0x5000, 0x0800, 0x0478, 0x00FC, 0x00CC,
    0x000C, 0x0018, 0x0030, 0x0030, 0x0000, 0x0030, 0x0030, 0x0000,
};

int16_t helptargets(int16_t x, int16_t y, int16_t bank, int16_t topics[HELP_AREAS + 1]) {
    if (HELP_BUTTON_AREA.holds(x, y)) {
        topics[0] = HELP_INDEX;
        return 1;
    }
    if (HELP_TOOLS_AREA.holds(x, y)) {
        for (int r = 0; r < TOOL_ROWS; r++)
            for (int c = 0; c < TOOL_COLUMNS; c++)
                if (strictly_inside(toolbutton(c, r), x, y)) {
                    topics[0] = rowoftool(toolat(c, r, bank)).topic;
                    return 1;
                }
        return 0;  // between two buttons
    }
    if (HELP_RIGHT_BOX_AREA.holds(x, y)) {
        topics[0] = HELP_RIGHT_BOX_TOPIC;
        return 1;
    }
    int16_t n = 0;
    for (int i = 0; i < HELP_AREAS; i++)
        if (strictly_inside(HELP_AREA_RECTS[i], x, y)) topics[n++] = int16_t(HELP_AREA_TOPIC + i);
    return n;
}

// ---- reading the help file ----

// One whole line of any length without its end-of-line; false at the end
// of the file.
static bool readline(FILE* f, std::string& out) {
    out.clear();
    int c;
    while ((c = getc(f)) != EOF && c != '\n') out += char(c);
    if (c == EOF && out.empty()) return false;
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return true;
}

// A topic line as the page shows it: at most 49 characters, the end of the
// line as a space.
static std::string shownline(const std::string& raw) {
    std::string s = raw.substr(0, HELP_LINE);
    if (s.size() < size_t(HELP_LINE)) s += ' ';
    return s;
}

// The next topic header "number count"; blank lines before it are passed.
// False at the end of the file or where no header can be read.
static bool readheader(FILE* f, long* number, long* count) {
    std::string l;
    do {
        if (!readline(f, l)) return false;
    } while (l.find_first_not_of(" \t\r\f\v") == std::string::npos);
    const char* p = l.c_str();
    char* end;
    *number = strtol(p, &end, 0);
    if (end == p) return false;
    p = end;
    *count = strtol(p, &end, 0);
    if (end == p) return false;
    if (*count < 0) *count = 0;
    return true;
}

static void skiplines(FILE* f, long n) {
    std::string l;
    while (n-- > 0 && readline(f, l)) {}
}

// The help file with its first line passed; null when it cannot be opened.
static FILE* openhelp() {
    FILE* f = zep_fopen_input(resourcepath(HELP_FILE).c_str(), "r");
    if (f) skiplines(f, 1);
    return f;
}

int16_t helptitles(const char* path, char titles[HELP_TITLES][HELP_LINE + 2]) {
    FILE* f = zep_fopen_input(path, "r");
    if (!f) return -1;
    skiplines(f, 1);
    int16_t n = 0;
    long number, count;
    std::string l;
    while (n < HELP_TITLES && readheader(f, &number, &count)) {
        if (count == 0) continue;  // a topic without lines has no title
        if (!readline(f, l)) break;
        snprintf(titles[n++], HELP_LINE + 2, "%s", shownline(l).c_str());
        skiplines(f, count - 1);
    }
    fclose(f);
    return n;
}

// ---- waiting ----

static void waitrelease() {
    do readmouse();
    while (pbut && !zep_quit_requested);
}

// Set once Escape was pressed anywhere in help: help then ends.
static bool escaped = false;

// Drops the keys waiting; true when Escape was among them.
static bool takeescape() {
    while (zep_key_waiting()) {
        int k = getch();
        if (k == 0) getch();  // a key without a character
        else if (k == 27) escaped = true;
    }
    return escaped;
}

// A key or a click; keys still waiting are dropped and the buttons let go.
static void waitkeyorclick() {
    for (;;) {
        readmouse();
        if (pbut || zep_quit_requested || kbhit()) break;
    }
    takeescape();
    waitrelease();
}

static void shortmessage(const char* text, uint32_t ms) {
    messagebox(text);
    delay(ms);
    mouseshape(0, 0, helpcursor);
}

// ---- the topic viewer ----

static void blankpage() {
    wcls(0);
    wbutt(HELP_PANEL);
}

static void prompt(const char* text) {
    wtextcolor(255);
    wouttextxy(2, 185, nullptr, text);
    wtextcolor(253);
    wouttextxy(2, 184, nullptr, text);
    wtextcolor(255);
}

void helptopic(int16_t topic) {
    moff();
    fullclip();
    blankpage();
    FILE* f = openhelp();
    if (!f) {
        wcls(0);
        return;
    }
    wtextcolor(255);
    wtexttransparent(0);
    long number = 0, count = 0;
    bool found = false;
    while (readheader(f, &number, &count)) {
        if (number == topic) {
            found = true;
            break;
        }
        skiplines(f, count);
    }
    if (!found) {
        shortmessage("Help topic not found!", 1000);
    } else {
        waitrelease();
        int row = 0;
        std::string raw;
        for (long i = 0; i < count && readline(f, raw); i++) {
            const std::string l = shownline(raw);
            const int16_t y = int16_t(4 + 8 * row);
            if (l[0] == '#') {
                const long image = strtol(l.c_str() + 1, nullptr, 10);
                if (image >= 0 && image < SPRTOOLS_SLOTS) wputblock(HELP_IMAGE_X, HELP_IMAGE_Y, sprtools[image], 0);
            } else if (i == 0) {
                wtextcolor(255);
                wouttextxy(5, int16_t(y + 1), nullptr, l.c_str());
                wtextcolor(253);
                wouttextxy(4, y, nullptr, l.c_str());
                wtextcolor(255);
            } else {
                wouttextxy(4, y, nullptr, l.c_str());
            }
            if (++row >= HELP_PAGE_ROWS) {
                prompt("Press a key or click mouse for more");
                waitkeyorclick();
                if (escaped) break;
                blankpage();
                row = 0;
            }
        }
        if (!escaped) {
            prompt("Press a key or click mouse to exit help");
            waitkeyorclick();
        }
    }
    wcls(0);
    fclose(f);
}

// ---- the index ----

static void drawindex(char titles[HELP_TITLES][HELP_LINE + 2], int16_t n, int16_t page, int16_t last) {
    wtextcolor(252);
    wtexttransparent(0);
    moff();
    fullclip();
    blankpage();
    wtextcolor(252);
    wouttextxy(90, 3, nullptr, "Choose a help topic");
    wouttextxy(40, 190, nullptr, "Right button exits help index");
    if (page > 0) wouttextxy(40, 20, nullptr, "Previous Page");
    if (page < last) wouttextxy(40, 172, nullptr, "Next Page");
    for (int i = 0; i < HELP_PAGE_TITLES; i++) {
        const int t = page * HELP_PAGE_TITLES + i;
        if (t < n) wouttextxy(40, int16_t(28 + 8 * i), nullptr, titles[t]);
    }
    mon();
}

static bool rowactive(int r, int16_t n, int16_t page, int16_t last) {
    if (r == 0 && page == 0) return false;
    if (r == HELP_PAGE_TITLES + 1 && page == last) return false;
    return page * HELP_PAGE_TITLES + r <= n;
}

static bool onrow(int r) { return onhelpindexrow(r, py); }

static void band(int r) {
    moff();
    const rect b = helpindexrow(r);
    wxorbox(b.x1, b.y1, b.x2, b.y2, 3);
    mon();
}

// Follows the pointer over the rows until a row is chosen with the left
// button (its number) or the right button is down (-1).
static int pickrow(int16_t n, int16_t page, int16_t last) {
    for (;;) {
        readmouse();
        if (rightaction(pbut) || zep_quit_requested || takeescape()) return -1;
        for (int r = 0; r <= HELP_PAGE_TITLES + 1; r++) {
            if (!rowactive(r, n, page, last) || !onrow(r)) continue;
            band(r);
            while (onrow(r) && !pbut && !zep_quit_requested && !zep_key_waiting()) {
                wretrace();
                readmouse();
            }
            const bool chosen = pbut == 1;
            band(r);
            if (chosen) return r;
            break;
        }
    }
}

void showtopics() {
    static char titles[HELP_TITLES][HELP_LINE + 2];
    const int16_t n = helptitles(resourcepath(HELP_FILE).c_str(), titles);
    if (n < 0) return;
    const int16_t last = int16_t(n / HELP_PAGE_TITLES);
    int16_t page = 0;
    zep_status_text("Help index: click a title; the right button leaves");
    // The click that opened the index must not choose a row as well.
    waitrelease();
    for (;;) {
        drawindex(titles, n, page, last);
        const int r = pickrow(n, page, last);
        if (r < 0) break;
        wsound(200);
        delay(10);
        nosound();
        if (r == 0) {
            if (page > 0) page--;
            waitrelease();
        } else if (r == HELP_PAGE_TITLES + 1) {
            if (page < last) page++;
            waitrelease();
        } else {
            helptopic(int16_t(page * HELP_PAGE_TITLES + r));
            mon();
            if (escaped) break;
        }
    }
}

// ---- help mode ----

void onlinehelp() {
    mouseshape(0, 0, helpcursor);
    waitrelease();
    while (mouse_visibility() < 0) mon();
    const unsigned olddisk = dos_getdrive();
    const std::string oldpath = os_getcwd();
    dos_setdrive(origdisk);
    if (origpath[0] && os_chdir(origpath) != 0) { /* the help file is looked up by full path */ }

    FILE* probe = zep_fopen_input(resourcepath(HELP_FILE).c_str(), "r");
    if (!probe) {
        // Without the help file there is nothing to show: say so and end.
        fullclip();
        shortmessage("Help file sprite.hlp not found!", 1000);
    } else {
        fclose(probe);
        zep_status_text("Help: click a tool, or ? again for the index");
        escaped = false;
        do readmouse();
        while (!pbut && !zep_quit_requested && !takeescape());
        int16_t topics[HELP_AREAS + 1];
        // A tap lands where it would on the main screen (beside a small
        // button, on it, when the host asks for a minimum hit size).
        int16_t x = px, y = py;
        clicklanding(&x, &y);
        const int16_t k = pbut == 1 && !escaped ? helptargets(x, y, toolbank, topics) : 0;
        if (k == 1 && topics[0] == HELP_INDEX) {
            showtopics();
        } else {
            for (int i = 0; i < k && !escaped; i++) helptopic(topics[i]);
        }
    }
    // The click that ended help is not for the editor.
    waitrelease();
    wnormscreen();
    // The reset brings the normal pointer back; the pointer itself stays
    // where the user left it.
    const int16_t x = mouse.x, y = mouse.y;
    minit();
    msetxy(x, y);
    mon();
    dos_setdrive(olddisk);
    if (!oldpath.empty() && os_chdir(oldpath.c_str()) != 0) { /* stays in the start-up directory */ }
}
