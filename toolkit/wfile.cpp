// The file selector: panel, listing, slider, scrolling, masks, name entry,
// drives and directories, moving the panel.
#include "toolkit/wfile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/device/dosdir.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/os/os.h"
#include "toolkit/wbutt.h"
#include "toolkit/winput.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"

ZEP_MODULE_ID("wfile");

wfont filefont = nullptr;

// The listing and the view of it.
static wfile_entry* head = nullptr;
static int32_t num_in_list = 0;
static wfile_entry* curpos = nullptr;
static int32_t curnum = 1;
static int16_t oldselect = -1;
static int16_t oldslide = 0;
static int16_t slidesize = 0;
// The panel's top-left and its masks.
static int16_t fx = 0, fy = 0;
static char curmask[8] = "*.*";
static char defmask[8] = "*.*";

// A directory with more entries than this is listed only in part.
constexpr int32_t MAX_ENTRIES = 100000;
// Longest name the name box takes (the box's width limits it first).
constexpr int16_t NAME_LIMIT = 255;

// Colours of the panel.
constexpr uint8_t C_LIGHT = 253, C_FACE = 254, C_DARK = 255;

wfile_view wfile_inspect() {
    wfile_view v;
    v.head = head;
    v.curpos = curpos;
    v.num_in_list = num_in_list;
    v.curnum = curnum;
    v.oldselect = oldselect;
    v.oldslide = oldslide;
    v.slidesize = slidesize;
    v.panelx = fx;
    v.panely = fy;
    v.mask = curmask;
    return v;
}

// ---------------------------------------------------------------- listing

static wfile_entry* newentry(const char* name, const char* path, uint32_t size, int16_t kind) {
    wfile_entry* e = static_cast<wfile_entry*>(malloc(sizeof(wfile_entry)));
    if (!e) return nullptr;
    e->previous = e->next = nullptr;
    e->name = strdup(name);
    e->path = path ? strdup(path) : nullptr;
    e->size = size;
    e->kind = kind;
    if (!e->name || (path && !e->path)) {
        free(e->name);
        free(e->path);
        free(e);
        return nullptr;
    }
    return e;
}

static void freeentry(wfile_entry* e) {
    free(e->name);
    free(e->path);
    free(e);
}

void freelist() {
    wfile_entry* e = head;
    while (e) {
        wfile_entry* n = e->next;
        freeentry(e);
        e = n;
    }
    head = curpos = nullptr;
    num_in_list = 0;
}

static bool byname(const wfile_entry* a, const wfile_entry* b) { return strcmp(a->name, b->name) < 0; }

// Appends a group of entries, sorted by name, after tail.
static wfile_entry* linkgroup(wfile_entry* tail, std::vector<wfile_entry*>& group, bool sort) {
    if (sort) std::sort(group.begin(), group.end(), byname);
    for (wfile_entry* e : group) {
        e->previous = tail;
        tail->next = e;
        tail = e;
        num_in_list++;
    }
    return tail;
}

// A mask ending in a full stop ("*.") matches the names without an
// extension, as on the system the masks come from.
static bool maskmatch(const char* mask, const char* name) {
    const size_t n = strlen(mask);
    if (n > 0 && mask[n - 1] == '.') {
        if (strchr(name, '.')) return false;
        std::string stem(mask, n - 1);
        return dos_mask_match(stem.c_str(), name);
    }
    return dos_mask_match(mask, name);
}

void buildlist(const char* mask) {
    freelist();
    head = newentry("", nullptr, 0, 0);
    if (!head) return;
    num_in_list = 1;
    int32_t room = MAX_ENTRIES;
    std::vector<wfile_entry*> drives, dirs, files;

    // Drives in their numbered order: the root, the home directory, volumes.
    for (const zep_drive& d : dos_drives()) {
        if (room <= 0) break;
        if (wfile_entry* e = newentry(d.label.c_str(), d.path.c_str(), 0, WFILE_KIND_DRIVE)) {
            drives.push_back(e);
            room--;
        }
    }
    // Subdirectories that can be entered; the others are left out quietly.
    dos_find_t f;
    for (int r = dos_findfirst("*", DOS_A_SUBDIR, &f); r == 0 && room > 0; r = dos_findnext(&f)) {
        if (!(f.attrib & DOS_A_SUBDIR)) continue;
        if (!os_enterable(f.name.c_str())) continue;
        if (wfile_entry* e = newentry(f.name.c_str(), nullptr, 0, f.attrib)) {
            dirs.push_back(e);
            room--;
        }
    }
    for (int r = dos_findfirst("*", 0, &f); r == 0 && room > 0; r = dos_findnext(&f)) {
        if ((f.attrib & DOS_A_SUBDIR) || !maskmatch(mask, f.name.c_str())) continue;
        if (wfile_entry* e = newentry(f.name.c_str(), nullptr, f.size, f.attrib)) {
            files.push_back(e);
            room--;
        }
    }
    wfile_entry* tail = linkgroup(head, drives, false);
    tail = linkgroup(tail, dirs, true);
    linkgroup(tail, files, true);
}

static wfile_entry* advance(wfile_entry* e, int32_t steps) {
    while (e && steps-- > 0) e = e->next;
    return e;
}

// ---------------------------------------------------------------- drawing

static int16_t X(int v) { return int16_t(fx + v); }
static int16_t Y(int v) { return int16_t(fy + v); }

static void fullclip() { wclip(0, 0, int16_t(ZEP_SYS.curwidth - 1), int16_t(ZEP_SYS.curheight - 1)); }

static void drawpanel(const char* title) {
    const uint8_t kept = currentcolor;
    wbutt(X(0), Y(0), X(164), Y(164));
    wtexttransparent(0);
    wtextcolor(C_DARK);
    wouttextxy(X((162 - wgettextwidth(title, filefont)) / 2), Y(3), filefont, title);
    wsetcolor(C_DARK);
    wrectangle(X(7), Y(10), X(157), Y(19));
    wsetcolor(0);
    wbar(X(8), Y(11), X(156), Y(18));
    wbutt(X(8), Y(25), X(44), Y(32));
    wouttextxy(X(9), Y(26), filefont, curmask);
    wbutt(X(64), Y(25), X(100), Y(32));
    wouttextxy(X(66), Y(26), filefont, "*.*");
    wbutt(X(120), Y(25), X(156), Y(32));
    wouttextxy(X(122), Y(26), filefont, defmask);
    wsetcolor(C_LIGHT);
    wbar(X(9), Y(41), X(145), Y(147));
    wsetcolor(C_DARK);
    wrectangle(X(8), Y(40), X(146), Y(148));
    wbutt(X(150), Y(40), X(160), Y(148));
    wbutt(X(150), Y(40), X(160), Y(51));
    wouttextxy(X(153), Y(44), filefont, "-");
    wbutt(X(150), Y(137), X(160), Y(148));
    wouttextxy(X(153), Y(141), filefont, "+");
    wbutt(X(8), Y(151), X(146), Y(161));
    wouttextxy(X(60), Y(154), filefont, "CANCEL");
    wtextcolor(C_FACE);
    wsetcolor(kept);
}

// Writes as many whole characters of text as fit in width pixels.
static void fittext(int16_t x, int16_t y, const char* text, int16_t width) {
    char buf[512];
    size_t n = 0;
    int32_t used = 0;
    for (; text[n] && n < sizeof buf - 1; n++) {
        char one[2] = {text[n], 0};
        int32_t w = wgettextwidth(one, filefont);
        if (used + w > width) break;
        used += w;
        buf[n] = text[n];
    }
    buf[n] = 0;
    wouttextxy(x, y, filefont, buf);
}

// Draws rows first..last from the entry top in the current text colour.
static void displaylist(wfile_entry* top, int16_t first, int16_t last) {
    const uint8_t kept = currentcolor;
    wfile_entry* e = advance(top, first);
    for (int16_t r = first; r <= last; r++) {
        const int16_t y = int16_t(42 + 7 * r);
        wsetcolor(C_LIGHT);
        wbar(X(10), Y(y), X(145), Y(y + 6));
        if (!e) continue;
        // The name stops short of the size column; the row shows what fits.
        fittext(X(10), Y(y), e->name, 76);
        char info[16];
        if (e->kind == WFILE_KIND_DRIVE)
            strcpy(info, "<DRIVE>");
        else if (e->kind & WFILE_KIND_DIR)
            strcpy(info, "<DIR>");
        else
            snprintf(info, sizeof info, "%lu", static_cast<unsigned long>(e->size));
        fittext(X(87), Y(y), info, 59);
        e = e->next;
    }
    wsetcolor(kept);
}

static void drawrows() { displaylist(curpos, 0, WFILE_ROWS - 1); }

// The current directory on the line above the list; a path too long for it
// loses its start, so the folder the list shows stays in view.
static void drawcwd() {
    constexpr int16_t WIDTH = 149;
    const uint8_t kept = currentcolor;
    wsetcolor(C_FACE);
    wbar(X(8), Y(33), X(156), Y(39));
    std::string shown = os_getcwd();
    if (shown.empty()) shown = "?";
    auto width = [](const std::string& t) { return int32_t(wgettextwidth(t.c_str(), filefont)); };
    if (width(shown) > WIDTH) {
        size_t cut = 0;
        while (cut < shown.size() && width("..." + shown.substr(cut)) > WIDTH) cut++;
        shown = "..." + shown.substr(cut);
    }
    wtexttransparent(0);
    const uint8_t text = uint8_t(fore);
    wtextcolor(C_DARK);
    wouttextxy(X(8), Y(33), filefont, shown.c_str());
    wtextcolor(text);
    wsetcolor(kept);
}

// Largest top position: the last 15 entries fill the rows.
static int32_t maxtop() { return num_in_list - 15 > 1 ? num_in_list - 15 : 1; }

static void recalcslider(int32_t pos) {
    const uint8_t kept = currentcolor;
    int32_t offset = 0;
    // The whole listing fits in the rows: the thumb fills the track.
    if (num_in_list > WFILE_ROWS) {
        int64_t o = int64_t(81) * pos / num_in_list;
        offset = int32_t(std::clamp<int64_t>(o, 0, 81));
    }
    int32_t size = num_in_list > 0 ? int32_t(int64_t(81) * 15 / num_in_list) : 81;
    if (size > 81) size = 81;
    slidesize = int16_t(size);
    wsetcolor(C_FACE);
    wbar(X(151), Y(54 + oldslide), X(158), Y(54 + oldslide + slidesize));
    wsetcolor(C_DARK);
    wbar(X(151), Y(54 + offset), X(158), Y(54 + offset + slidesize));
    oldslide = int16_t(offset);
    wsetcolor(kept);
}

// Highlights a row; a row past the last entry stands for the last one.
// Returns the row chosen, -1 when the listing is empty.
static int16_t showselect(int16_t row) {
    const int32_t last = num_in_list - 1 - curnum;
    if (last < 0) return -1;
    if (row > last) row = int16_t(last);
    if (oldselect >= 0) {
        wtextcolor(C_FACE);
        displaylist(curpos, oldselect, oldselect);
    }
    wtextcolor(0);
    displaylist(curpos, row, row);
    wtextcolor(C_FACE);
    oldselect = row;
    return row;
}

static void resetview() {
    curpos = head ? head->next : nullptr;
    curnum = 1;
    oldselect = -1;
    oldslide = 0;
}

// Rebuilds the listing and redraws the whole panel.
static void relist(const char* title) {
    buildlist(curmask);
    resetview();
    moff();
    drawpanel(title);
    drawcwd();
    recalcslider(curnum);
    drawrows();
    mon();
}

// ---------------------------------------------------------------- scrolling

static void invert_up() { wxorbox(X(150), Y(40), X(160), Y(51), C_FACE); }
static void invert_down() { wxorbox(X(150), Y(137), X(160), Y(148), C_FACE); }

static void lineup() {
    if (curnum - 1 < 1) {
        curnum = 1;
        return;
    }
    curnum--;
    moff();
    invert_up();
    curpos = curpos->previous;
    // Bands move down one row, from the bottom up.
    for (int r = WFILE_ROWS - 2; r >= 0; r--)
        wcopyscreen(X(9), Y(42 + 7 * r), X(145), Y(48 + 7 * r), nullptr, X(9), Y(49 + 7 * r), nullptr);
    displaylist(curpos, 0, 0);
    recalcslider(curnum);
    invert_up();
    mon();
    oldselect = oldselect < 0 ? -1 : int16_t(oldselect + 1);
    if (oldselect > WFILE_ROWS - 1) oldselect = -1;
}

static void linedown() {
    if (curnum + 1 > maxtop()) {
        curnum = maxtop();
        return;
    }
    curnum++;
    moff();
    invert_down();
    curpos = curpos->next;
    wcopyscreen(X(9), Y(48), X(145), Y(147), nullptr, X(9), Y(41), nullptr);
    displaylist(curpos, WFILE_ROWS - 1, WFILE_ROWS - 1);
    recalcslider(curnum);
    invert_down();
    mon();
    if (oldselect >= 0) oldselect--;
}

static void page(int dir) {
    moff();
    if (dir < 0) invert_up(); else invert_down();
    for (int i = 0; i < WFILE_ROWS; i++) {
        if (dir < 0) {
            if (curnum - 1 >= 1) {
                curnum--;
                curpos = curpos->previous;
            }
        } else if (curnum + 1 <= maxtop()) {
            curnum++;
            curpos = curpos->next;
        }
    }
    drawrows();
    recalcslider(curnum);
    if (dir < 0) invert_up(); else invert_down();
    mon();
    oldselect = -1;
}

// The thumb outline, by exclusive-or so that drawing it twice removes it.
static void thumboutline(int16_t top) {
    wxorbox(X(151), Y(top), X(158), Y(top), C_FACE);
    if (slidesize <= 0) return;
    wxorbox(X(151), Y(top + slidesize), X(158), Y(top + slidesize), C_FACE);
    if (slidesize > 1) {
        wxorbox(X(151), Y(top + 1), X(151), Y(top + slidesize - 1), C_FACE);
        wxorbox(X(158), Y(top + 1), X(158), Y(top + slidesize - 1), C_FACE);
    }
}

static void confinepanel() { msetbounds(X(0), Y(0), X(164), Y(164)); }

static void dragthumb(int16_t my) {
    const int16_t lowest = int16_t(std::max(54, 134 - slidesize));
    msetbounds(X(151), Y(54), X(160), Y(lowest));
    auto topfor = [&](int16_t y) { return int16_t(std::clamp<int>(y - fy, 54, lowest)); };
    int16_t top = topfor(my);
    moff();
    thumboutline(top);
    mon();
    for (;;) {
        int16_t x, y, b;
        zep_read_input(&x, &y, &b);
        if (!b || zep_quit_requested) break;
        int16_t t = topfor(y);
        if (t != top) {
            moff();
            thumboutline(top);
            top = t;
            thumboutline(top);
            mon();
        }
    }
    moff();
    thumboutline(top);
    const int32_t offset = top - 53;
    int64_t pos = int64_t(num_in_list) * std::clamp(offset, 0, 81) / 81;
    curnum = int32_t(std::clamp<int64_t>(pos, 1, maxtop()));
    curpos = advance(head ? head->next : nullptr, curnum - 1);
    recalcslider(curnum);
    drawrows();
    mon();
    oldselect = -1;
    confinepanel();
}

// ---------------------------------------------------------------- moving the panel

// A 2-pixel outline of the 165x165 panel at (x, y), by exclusive-or.
static void paneloutline(int16_t x, int16_t y) {
    wxorbox(x, y, int16_t(x + 164), int16_t(y + 1), 128);
    wxorbox(x, int16_t(y + 163), int16_t(x + 164), int16_t(y + 164), 128);
    wxorbox(x, int16_t(y + 2), int16_t(x + 1), int16_t(y + 162), 128);
    wxorbox(int16_t(x + 163), int16_t(y + 2), int16_t(x + 164), int16_t(y + 162), 128);
}

static void movepanel(const char* title, block screen, int16_t mx, int16_t my) {
    // The top-left follows the pointer, and the panel always fits the screen.
    msetbounds(0, 0, 154, 34);
    auto cx = [](int16_t v) { return int16_t(std::clamp<int>(v, 0, 154)); };
    auto cy = [](int16_t v) { return int16_t(std::clamp<int>(v, 0, 34)); };
    int16_t ox = cx(mx), oy = cy(my);
    moff();
    paneloutline(ox, oy);
    mon();
    for (;;) {
        int16_t x, y, b;
        zep_read_input(&x, &y, &b);
        if (!b || zep_quit_requested) break;
        if (cx(x) != ox || cy(y) != oy) {
            moff();
            paneloutline(ox, oy);
            ox = cx(x);
            oy = cy(y);
            paneloutline(ox, oy);
            mon();
        }
    }
    moff();
    paneloutline(ox, oy);
    fx = ox;
    fy = oy;
    confinepanel();
    wputblock(0, 0, screen, 0);
    drawpanel(title);
    drawcwd();
    drawrows();
    recalcslider(curnum);
    mon();
    oldselect = -1;
}

// ---------------------------------------------------------------- drives and directories

// Changes into dir and checks that the new directory can be read; on any
// failure the old directory stays current.
static bool enterdir(const char* dir) {
    const std::string saved = os_getcwd();
    bool ok = os_chdir(dir) == 0;
    if (ok) {
        std::vector<std::string> names;
        ok = os_list_dir(".", names) == 0;
        if (!ok && !saved.empty() && os_chdir(saved.c_str()) != 0) {
            // The old directory went away as well; stay where we are.
        }
    }
    return ok;
}

// Makes the drive rooted at path current if it still exists and can be read.
static bool changedrive(const char* path) {
    for (const zep_drive& d : dos_drives())
        if (d.path == path) return enterdir(path);
    return false;  // the drive has gone
}

// ---------------------------------------------------------------- name entry

int16_t weditstring(int16_t x, int16_t y, uint8_t background, wfont font, int16_t limit, char* buf) {
    constexpr int16_t MAX_CHARS = 255;
    if (limit > MAX_CHARS) limit = MAX_CHARS;
    if (limit < 0) limit = 0;
    int16_t widths[MAX_CHARS], heights[MAX_CHARS];
    int16_t n = 0;
    int16_t pen = x;
    const zep_text_scope typing;
    moff();
    // The text cursor shows in the text colour.
    wsetcolor(uint8_t(fore));
    for (;;) {
        xc = pen;
        yc = y;
        while (!kbhit()) {
            if (zep_quit_requested) {
                buf[n] = 0;
                mon();
                return -1;
            }
            wflashcursor();
        }
        int k = getch();
        if (k == 0) {
            // Keys without a character have no place in a name.
            getch();
            continue;
        }
        if (k == 13 || k == 27) {
            buf[n] = 0;
            mon();
            return k == 13 ? 0 : -1;
        }
        if (k == 8) {
            if (n > 0) {
                n--;
                pen = int16_t(pen - widths[n]);
                wsetcolor(background);
                wbar(pen, y, int16_t(pen + widths[n]), int16_t(y + heights[n] - 1));
                wsetcolor(uint8_t(fore));
            }
            continue;
        }
        if (k >= 32 && n < limit) {
            char one[2] = {char(k), 0};
            int16_t w = wgettextwidth(one, font);
            if (pen + w - 1 > bx) continue;  // would pass the edge of the box
            widths[n] = w;
            heights[n] = wgettextheight(one, font);
            buf[n++] = char(k);
            woutchar(int16_t(k), pen, y, font);
            pen = int16_t(pen + w);
        }
    }
}

// ---------------------------------------------------------------- the dialog

// A FIFO, a socket or a block device cannot be loaded or saved as a file (a
// FIFO would wait for ever): the name box says so for a moment and the
// selector stays open.  True when name is one of those.
static bool refused_special(const char* name) {
    os_info st;
    if (os_stat(name, &st) != 0) return false;
    const char* why = st.kind == OS_FIFO       ? "Not a file: a FIFO"
                      : st.kind == OS_SOCKET   ? "Not a file: a socket"
                      : st.kind == OS_BLOCKDEV ? "Not a file: a device"
                                               : nullptr;
    if (!why) return false;
    const uint8_t kept = currentcolor;
    moff();
    wsetcolor(0);
    wbar(X(8), Y(11), X(156), Y(18));
    wtexttransparent(0);
    wtextcolor(C_LIGHT);
    fittext(X(9), Y(12), why, 146);
    wtextcolor(C_FACE);
    mon();
    delay(1500);
    moff();
    wbar(X(8), Y(11), X(156), Y(18));
    mon();
    wsetcolor(kept);
    return true;
}

// "*." and the extension without its trailing blanks.
static void makemask(char* out, const char* ext) {
    char e[4];
    size_t n = strlen(ext);
    if (n > 3) n = 3;
    memcpy(e, ext, n);
    while (n > 0 && e[n - 1] == ' ') n--;
    e[n] = 0;
    snprintf(out, 8, "*.%s", e);
}

static void enter_mask(const char* title) {
    moff();
    wbutt(X(8), Y(25), X(44), Y(32));
    wtexttransparent(0);
    wtextcolor(C_DARK);
    wouttextxy(X(9), Y(26), filefont, "*.");
    mon();
    wclip(X(21), Y(26), X(60), Y(31));
    char ext[4] = "";
    weditstring(X(21), Y(26), C_FACE, filefont, 3, ext);
    fullclip();
    wtextcolor(C_FACE);
    makemask(curmask, ext);
    relist(title);
}

// Two clicks this close in time are one double click.
constexpr uint64_t DOUBLE_CLICK_US = 500000;

// Moves the highlight with a key without a character (its scan code):
// Up, Down, Page Up, Page Down, Home, End.  True when it was one of them.
static bool listkey(int scan) {
    const int32_t entries = num_in_list - 1;
    if (entries <= 0) return false;
    int32_t at = curnum - 1 + (oldselect >= 0 ? oldselect : 0);  // the entry highlighted, from 0
    switch (scan) {
    case 72: at--; break;                  // Up
    case 80: at = oldselect < 0 ? at : at + 1; break;  // Down: the first press highlights the top row
    case 73: at -= WFILE_ROWS; break;      // Page Up
    case 81: at += WFILE_ROWS; break;      // Page Down
    case 71: at = 0; break;                // Home
    case 79: at = entries - 1; break;      // End
    default: return false;
    }
    at = std::clamp<int32_t>(at, 0, entries - 1);
    // Scroll so the entry is in view, then highlight it.
    const int32_t top = curnum - 1;
    int32_t newtop = top;
    if (at < top) newtop = at;
    if (at > top + WFILE_ROWS - 1) newtop = at - (WFILE_ROWS - 1);
    newtop = std::clamp<int32_t>(newtop, 0, maxtop() - 1);
    if (newtop != top) {
        curnum = newtop + 1;
        curpos = advance(head ? head->next : nullptr, newtop);
        oldselect = -1;
        moff();
        drawrows();
        recalcslider(curnum);
        mon();
    }
    moff();
    showselect(int16_t(at - newtop));
    mon();
    return true;
}

// Whether two names differ only in letter case.
static bool sameletters(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return tolower(static_cast<unsigned char>(x)) == tolower(static_cast<unsigned char>(y));
           });
}

std::string wfile_typedname(const std::string& typed, const char* ext, wfile_purpose purpose) {
    os_info st;
    if (typed.empty() || os_stat(typed.c_str(), &st) == 0) return typed;
    std::string e(ext ? ext : "", 0, 3);
    while (!e.empty() && e.back() == ' ') e.pop_back();
    const size_t slash = typed.find_last_of(OS_SEPARATORS);
    const std::string dir = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
    const std::string leaf = typed.substr(dir.size());
    if (e.empty() || e.find_first_of("*?") != std::string::npos || leaf.empty() || leaf.find('.') != std::string::npos)
        return typed;
    bool lower = false, upper = false;
    for (unsigned char c : leaf) {
        lower |= islower(c) != 0;
        upper |= isupper(c) != 0;
    }
    for (char& c : e) c = char(upper && !lower ? toupper(static_cast<unsigned char>(c)) : tolower(static_cast<unsigned char>(c)));
    const std::string named = typed + "." + e;
    if (purpose != WFILE_LOAD || os_stat(named.c_str(), &st) == 0) return named;
    // Loading: the name as the listing's masks would find it, whatever its letter case.
    const std::string wanted = leaf + "." + e;
    std::string found;
    dos_find_t f;
    for (int r = dos_findfirst((dir.empty() ? std::string("*") : dir + "*").c_str(), 0, &f); r == 0; r = dos_findnext(&f))
        if (sameletters(f.name, wanted) && (found.empty() || f.name < found)) found = f.name;
    return found.empty() ? named : dir + found;
}

char* wfilesel(const char* ext, const char* title, int16_t x, int16_t y, block screen, wfile_purpose purpose) {
    if (!ext || strlen(ext) != 3) return nullptr;
    if (!title) title = "";
    // The whole panel stays on the screen, as when it is moved.
    fx = int16_t(std::clamp<int>(x, 0, 154));
    fy = int16_t(std::clamp<int>(y, 0, 34));
    makemask(defmask, ext);
    makemask(curmask, ext);

    mon();
    mon();
    mon();
    noclick();
    moff();
    confinepanel();
    drawpanel(title);
    wtextcolor(C_FACE);
    wtexttransparent(0);
    curnum = 1;
    oldselect = -1;
    oldslide = 0;
    slidesize = 0;
    buildlist(curmask);
    curpos = head ? head->next : nullptr;
    drawcwd();
    recalcslider(curnum);
    drawrows();
    mon();

    char* result = nullptr;
    bool cancel = false;
    bool keyhighlight = false;  // the highlighted row was chosen with the keys
    // The click that last entered a drive or directory: the second click of
    // a double click, at the same place moments later, is part of it and
    // chooses nothing in the new listing.
    uint64_t entered_us = 0;
    int16_t entered_x = 0, entered_y = 0;
    bool entered = false, wasdown = false;
    int16_t pointerrow = -1;  // the list row under the pointer at the last poll, -1 outside
    // Acts on an entry as a click on it does: true when the listing changed.
    auto choose = [&](wfile_entry* e) {
        bool moved = false;
        if (e->kind == WFILE_KIND_DRIVE)
            moved = changedrive(e->path);
        else if (e->kind & WFILE_KIND_DIR)
            moved = enterdir(e->name);
        else if (!refused_special(e->name))
            result = strdup(e->name);
        if (moved) {
            relist(title);
            keyhighlight = false;
        }
        return moved;
    };
    // Closing the window cancels.
    while (!result && !cancel && !zep_quit_requested) {
        int16_t mx, my, b;
        zep_read_input(&mx, &my, &b);
        if (zep_quit_requested) break;
        const int16_t rx = int16_t(mx - fx), ry = int16_t(my - fy);
        const bool press = b && !wasdown;
        wasdown = b != 0;
        const bool inlist = 8 < rx && rx < 146 && 40 < ry && ry < 148;
        const int16_t underpointer = inlist ? int16_t((ry - 40) / 7) : int16_t(-1);

        // The wheel scrolls the list, three rows a step.
        for (int steps = zep_wheel_take() * 3; steps != 0; steps += steps > 0 ? -1 : 1) {
            if (steps > 0) lineup();
            else linedown();
        }

        // Keys: Escape cancels, the movement keys move the highlight through
        // the list, Enter chooses the entry they highlighted; any other key
        // is the first character of a name.
        bool startname = false;
        if (kbhit()) {
            const int k = getch();
            if (k == 27) {
                cancel = true;
                break;
            }
            if (k == 0) {
                if (listkey(getch())) {
                    keyhighlight = true;
                    pointerrow = underpointer;  // until the pointer moves on
                }
            } else if (k == 13 && keyhighlight && oldselect >= 0) {
                if (wfile_entry* e = advance(curpos, oldselect)) choose(e);
                if (result) break;
            } else {
                zep_key_unget(k);
                startname = true;
            }
        }

        // Name entry: a waiting key is its first character.
        if (startname || (b && 8 < rx && rx < 156 && 11 < ry && ry < 18)) {
            char name[NAME_LIMIT + 1];
            wclip(X(8), Y(11), X(156), Y(18));
            int16_t r = weditstring(X(9), Y(12), 0, filefont, NAME_LIMIT, name);
            fullclip();
            if (r == 0 && name[0]) {
                const std::string full = wfile_typedname(name, ext, purpose);
                if (!refused_special(full.c_str())) {
                    result = strdup(full.c_str());
                    break;
                }
            }
            moff();
            wsetcolor(0);
            wbar(X(8), Y(11), X(156), Y(18));
            mon();
        }

        // The list: the highlight follows the pointer; a click acts.
        if (!inlist) pointerrow = -1;
        if (inlist) {
            int16_t row = underpointer;
            int32_t last = num_in_list - 1 - curnum;
            if (row < WFILE_ROWS && last >= 0) {
                if (row > last) row = int16_t(last);
                // The pointer moves the highlight when it moves to another
                // row (or clicks); a highlight made with the keys stays
                // while the pointer rests.
                if (underpointer != pointerrow || b) {
                    pointerrow = underpointer;
                    moff();
                    row = showselect(row);
                    mon();
                    keyhighlight = false;
                } else {
                    row = oldselect;
                }
                wfile_entry* e = row >= 0 ? advance(curpos, row) : nullptr;
                // The second click of the double click that entered, or a
                // button still held from the click that entered: not a choice.
                const bool second = press && entered && zep_now_us() - entered_us < DOUBLE_CLICK_US &&
                                    std::abs(mx - entered_x) <= 4 && std::abs(my - entered_y) <= 4;
                const bool still = b && !press && entered;
                if (b && e && !second && !still) {
                    entered = choose(e);
                    entered_us = zep_now_us();
                    entered_x = mx;
                    entered_y = my;
                } else if (second) {
                    entered = false;
                }
            }
        }

        if (b && !result) {
            if (25 < ry && ry < 32 && 8 < rx && rx < 44) {
                enter_mask(title);
            } else if (25 < ry && ry < 32 && 64 < rx && rx < 100) {
                strcpy(curmask, "*.*");
                relist(title);
            } else if (25 < ry && ry < 32 && 120 < rx && rx < 156) {
                strcpy(curmask, defmask);
                relist(title);
            } else if (150 < rx && rx < 160 && 40 < ry && ry < 148) {
                if (40 < ry && ry < 51)
                    lineup();
                else if (137 < ry && ry < 148)
                    linedown();
                else if (54 < ry && ry < 54 + oldslide)
                    page(-1);
                else if (54 + oldslide + slidesize < ry && ry < 137)
                    page(1);
                else if (53 + oldslide < ry && ry < 55 + oldslide + slidesize)
                    dragthumb(my);
            } else if (screen && 0 < rx && rx < 164 && 0 < ry && ry < 11) {
                movepanel(title, screen, mx, my);
            } else if (8 < rx && rx < 146 && 151 < ry && ry < 161) {
                cancel = true;
            }
            // Holding the right button alone repeats the action every pass.
            if (b != 2) noclick();
        }
    }

    freelist();
    if (screen) {
        moff();
        wputblock(0, 0, screen, 0);
        mon();
    }
    msetbounds(0, 0, int16_t(ZEP_SYS.curwidth - 1), int16_t(ZEP_SYS.curheight - 1));
    // The click that chose a file does not reach whatever lies under the panel.
    noclick();
    return result;
}
