// Keeping unsaved work through crashes, signals and closed windows.
#include "editor/sprrecover.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/sprani.h"
#include "editor/sprdialog.h"
#include "editor/sprmacro.h"
#include "editor/sprmain.h"
#include "editor/sprscreen.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"

// The session: the set (every slot and the palette) and what goes with it
// but is not in the sprite file: the edit area with its displayed region,
// the current slot and the animation sequence.
static uint64_t saved_hash = 0;      // the session as last saved or loaded
static uint64_t saved_set_hash = 0;  // the set alone, as last saved or loaded
static uint64_t written_hash = 0;    // the session as last written for recovery
static uint64_t last_check_us = 0;
static uint64_t checked_input = 0;   // the input count at the last check
static uint64_t pending_hash = 0;    // a change not yet written, and since when
static uint64_t pending_since_us = 0;
// Checked once a second; a change is written once it has held still for a
// check, or after four seconds of steady change: always within five.
static constexpr uint64_t CHECK_US = 1000000;
static constexpr uint64_t MOST_PENDING_US = 4000000;

namespace {
struct fnv {
    uint64_t h = 1469598103934665603ull;
    void mix(const void* data, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
    }
};
}  // namespace

// The palette and every occupied slot with its number.
static void mix_set(fnv& f) {
    f.mix(palette, 768);
    for (int i = 0; i < SPR_SLOTS; i++) {
        if (!sprites[i]) continue;
        uint8_t slot[2] = {uint8_t(i), uint8_t(i >> 8)};
        f.mix(slot, 2);
        f.mix(sprites[i], 4 + size_t(uint16_t(wgetblockwidth(sprites[i]))) * uint16_t(wgetblockheight(sprites[i])));
    }
}

static uint64_t set_hash() {
    fnv f;
    mix_set(f);
    return f.h;
}

static uint64_t session_hash() {
    fnv f;
    mix_set(f);
    const int16_t place[5] = {snum, sx, sy, rx, ry};
    f.mix(place, sizeof place);
    f.mix(spr, sizeof spr);
    f.mix(ans, sizeof ans);
    f.mix(ad, sizeof ad);
    return f.h;
}

static bool make_dirs(const std::string& dir) {
    for (size_t at = 1; at <= dir.size(); at++) {
        if (at != dir.size() && dir[at] != '/') continue;
        std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

std::string recover_path() {
    std::string base;
    if (const char* x = getenv("XDG_STATE_HOME"); x && *x == '/') {
        base = x;
    } else if (const char* home = getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/state";
    } else {
        base = "/tmp";
    }
    return base + "/zepsprite/recovery.spr";
}

std::string recover_session_path() {
    std::string p = recover_path();
    return p.substr(0, p.size() - 4) + ".session";
}

// The session beside the sprite file, as text:
//   zepsprite session 1
//   slot N
//   region SX SY RX RY
//   ani SLOT SPRITE DELAY      (one line per sequence slot)
//   area                       (then 64 rows of 128 hex digits)
static bool write_session(const std::string& path) {
    FILE* f = fopen(path.c_str(), "w");
    if (!f) return false;
    fprintf(f, "zepsprite session 1\nslot %d\nregion %d %d %d %d\n", snum, sx, sy, rx, ry);
    for (int i = 0; i < ANI_SLOTS; i++) fprintf(f, "ani %d %d %d\n", i, ans[i], ad[i]);
    fputs("area\n", f);
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) fprintf(f, "%02x", spr[x * 64 + y]);
        fputc('\n', f);
    }
    const bool ok = !ferror(f);
    return (fclose(f) == 0) && ok;
}

namespace {
struct session {
    int slot = 0, region[4] = {1, 1, 64, 64};
    int16_t ans[ANI_SLOTS], ad[ANI_SLOTS];
    uint8_t area[64 * 64];
};
}  // namespace

static int clampi(long v, int lo, int hi) { return int(v < lo ? lo : v > hi ? hi : v); }

// Reads a session file; false when it is missing or not one.  Every value
// is kept within what the editor can show.
static bool read_session(const std::string& path, session* s) {
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return false;
    char line[256];
    bool ok = fgets(line, sizeof line, f) && !strcmp(line, "zepsprite session 1\n");
    for (int i = 0; i < ANI_SLOTS; i++) {
        s->ans[i] = -1;
        s->ad[i] = 0;
    }
    memset(s->area, 0, sizeof s->area);
    while (ok && fgets(line, sizeof line, f)) {
        long a = 0, b = 0, c = 0, d = 0;
        if (sscanf(line, "slot %ld", &a) == 1) {
            s->slot = clampi(a, 0, SPR_LASTSLOT);
        } else if (sscanf(line, "region %ld %ld %ld %ld", &a, &b, &c, &d) == 4) {
            const int x2 = clampi(c, 1, 64), y2 = clampi(d, 1, 64);
            const int region[4] = {clampi(a, 1, x2), clampi(b, 1, y2), x2, y2};
            memcpy(s->region, region, sizeof region);
        } else if (sscanf(line, "ani %ld %ld %ld", &a, &b, &c) == 3) {
            if (a < 0 || a >= ANI_SLOTS) continue;
            s->ans[a] = int16_t(clampi(b, -1, ANI_MAXSPRITE));
            s->ad[a] = int16_t(clampi(c, 0, ANI_MAXDELAY));
        } else if (!strcmp(line, "area\n")) {
            for (int y = 0; y < 64 && ok; y++) {
                char row[160];
                ok = fgets(row, sizeof row, f) != nullptr;
                for (int x = 0; ok && x < 64; x++) {
                    unsigned v = 0;
                    ok = sscanf(row + x * 2, "%2x", &v) == 1;
                    s->area[x * 64 + y] = uint8_t(v);
                }
            }
            break;
        }
    }
    fclose(f);
    return ok;
}

int recover_write_now() {
    const uint64_t h = session_hash();
    if (h == saved_hash || h == written_hash) return 0;
    const std::string path = recover_path();
    if (!make_dirs(path.substr(0, path.rfind('/')))) return 0;
    if (savesprites(palette, path.c_str(), sprites, 0) != 0) return 0;
    if (!write_session(recover_session_path())) return 0;
    written_hash = h;
    pending_since_us = 0;
    return 1;
}

static void emergency(int reason) {
    const int written = recover_write_now();
    if (written) fprintf(stderr, "zepsprite: unsaved sprites kept in %s\n", recover_path().c_str());
    // With the display gone the exit handlers must not run: they would try
    // to take the window down over the dead connection.
    if (reason == ZEP_EMERGENCY_DISPLAY) _exit(1);
    exit(reason == ZEP_EMERGENCY_SIGNAL ? 128 + 15 : 0);
}

void recover_init() {
    saved_hash = written_hash = session_hash();
    saved_set_hash = set_hash();
    last_check_us = zep_now_us();
    checked_input = zep_input_count();
    pending_since_us = 0;
    zep_emergency_hook = emergency;
    zep_catch_termination();
}

void recover_mark_saved() {
    saved_hash = session_hash();
    saved_set_hash = set_hash();
}

bool recover_set_unsaved() { return set_hash() != saved_set_hash; }

void recover_tick() {
    const uint64_t now = zep_now_us();
    if (now - last_check_us < CHECK_US) return;
    last_check_us = now;
    // Without input (or a replaying macro) nothing can have changed: an
    // idle editor does not hash its set.
    const uint64_t input = zep_input_count();
    if (input == checked_input && !pending_since_us && macrostate != 2) return;
    checked_input = input;
    const uint64_t h = session_hash();
    if (h == saved_hash || h == written_hash) {
        pending_since_us = 0;
        return;
    }
    if (pending_since_us && (h == pending_hash || now - pending_since_us >= MOST_PENDING_US)) {
        recover_write_now();
        return;
    }
    if (!pending_since_us) pending_since_us = now;
    pending_hash = h;
}

// Puts a recovered session on the screen: the edit area, its region, the
// current slot and the sequence.
static void restore_session(const session& r) {
    memcpy(ans, r.ans, sizeof ans);
    memcpy(ad, r.ad, sizeof ad);
    snum = int16_t(r.slot);
    moff();
    erasecross();
    wclip(0, 0, 319, 199);
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            wsetcolor(r.area[x * 64 + y]);
            wputpixel(int16_t(236 + x), int16_t(2 + y));
        }
    getfromscreen();
    sx = int16_t(r.region[0]);
    sy = int16_t(r.region[1]);
    rx = int16_t(r.region[2]);
    ry = int16_t(r.region[3]);
    writesize();
    moveslider();
    mon();
}

void recover_offer() {
    const std::string path = recover_path(), session_file = recover_session_path();
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return;
    if (!yesno("Recover unsaved sprites?")) {
        unlink(path.c_str());
        unlink(session_file.c_str());
        return;
    }
    static block loaded[SPR_SLOTS];
    uint8_t pal[768];
    for (block& b : loaded) b = nullptr;
    if (wloadsprites(pal, path.c_str(), loaded, 0, SPR_LASTSLOT) != 0) return;
    wfreesprites(sprites, 0, SPR_LASTSLOT);
    for (int i = 0; i < SPR_SLOTS; i++) sprites[i] = loaded[i];
    memcpy(palette, pal, sizeof pal);
    wsetpalette(0, 255, palette);
    static session kept;
    if (read_session(session_file, &kept)) restore_session(kept);
    // The recovered session is still unsaved work: the files stay until the
    // user saves and quits, and are rewritten as the session changes.
    written_hash = session_hash();
    moff();
    drawsprite();
    drawcross();
    newsprite();
    mon();
}

void recover_clean_quit() {
    unlink(recover_path().c_str());
    unlink(recover_session_path().c_str());
}
