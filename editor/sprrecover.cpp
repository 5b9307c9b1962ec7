// Keeping unsaved work through crashes, signals and closed windows.
#include "editor/sprrecover.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "editor/sprani.h"
#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprdoc.h"
#include "editor/sprmacro.h"
#include "editor/sprmain.h"
#include "editor/sprscreen.h"
#include "editor/sprslots.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/formats/bytes.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/formats/shown.h"
#include "toolkit/formats/wsave.h"
#include "toolkit/os/os.h"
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
// FNV-1a taken eight bytes at a step in four lanes that do not wait on one
// another (a full set, 8 MB, hashes in well under a millisecond); a change
// anywhere still changes the value.
struct fnv {
    static constexpr uint64_t PRIME = 1099511628211ull;
    uint64_t lane[4] = {1469598103934665603ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull};
    static uint64_t step(uint64_t h, uint64_t w) {
        h = (h ^ w) * PRIME;
        return h ^ (h >> 29);
    }
    void mix(const void* data, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        size_t i = 0;
        for (; i + 32 <= n; i += 32) {
            uint64_t w[4];
            memcpy(w, p + i, 32);
            for (int k = 0; k < 4; k++) lane[k] = step(lane[k], w[k]);
        }
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            memcpy(&w, p + i, 8);
            lane[0] = step(lane[0], w);
        }
        for (; i < n; i++) lane[0] = (lane[0] ^ p[i]) * PRIME;
    }
    uint64_t value() const {
        uint64_t h = lane[0];
        for (int k = 1; k < 4; k++) h = step(h, lane[k]);
        return h;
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
    return f.value();
}

static uint64_t session_hash() {
    fnv f;
    mix_set(f);
    const int16_t place[5] = {snum, sx, sy, rx, ry};
    f.mix(place, sizeof place);
    f.mix(wblockpixels(doc_area()), DOC_SIDE * DOC_SIDE);
    f.mix(ans, sizeof ans);
    f.mix(ad, sizeof ad);
    return f.value();
}

static constexpr const char* RECOVERY_NAME = "recovery.spr";
static constexpr const char* SESSION_NAME = "recovery.session";

std::string recovery_dir(std::string& why, bool create) {
    const std::string dir = os_state_dir(why);
    if (dir.empty()) return "";
    os_info st;
    if (!create && os_stat(dir.c_str(), &st, false) != 0 && errno == ENOENT) return dir;
    why = os_private_dir(dir, create);
    return why.empty() ? dir : "";
}

std::string recover_path() {
    std::string why, dir = recovery_dir(why, false);
    return dir.empty() ? "" : dir + "/" + RECOVERY_NAME;
}

std::string write_recovery_file(const char* name, const void* bytes, size_t size) {
    std::string why;
    const std::string dir = recovery_dir(why, true);
    return dir.empty() ? why : os_private_write(dir, name, bytes, size);
}

bool read_recovery_file(const char* name, std::string& data) {
    data.clear();
    std::string why;
    const std::string dir = recovery_dir(why, false);
    return !dir.empty() && os_private_read(dir, name, data, ZEP_MAX_FILE_BYTES);
}

static void remove_recovery_files() {
    std::string why;
    const std::string dir = recovery_dir(why, false);
    if (dir.empty()) return;
    os_private_remove(dir, RECOVERY_NAME);
    os_private_remove(dir, SESSION_NAME);
}

void recover_report(const char* what, const std::string& why, const char* box_text) {
    // The reasons name paths from the environment: shown escaped.
    fprintf(stderr, "zepsprite: %s: %s\n", what, zep_shown(why).c_str());
    if (zep_host() && box_text) timedmessage(box_text);
}

std::string recover_session_path() {
    std::string why, dir = recovery_dir(why, false);
    return dir.empty() ? "" : dir + "/" + SESSION_NAME;
}

// The session beside the sprite file, as text:
//   zepsprite session 1
//   slot N
//   region SX SY RX RY
//   ani SLOT SPRITE DELAY      (one line per sequence slot)
//   area                       (then 64 rows of 128 hex digits)
static std::string session_text() {
    char line[96];
    snprintf(line, sizeof line, "zepsprite session 1\nslot %d\nregion %d %d %d %d\n", snum, sx, sy, rx, ry);
    std::string out = line;
    for (int i = 0; i < ANI_SLOTS; i++) {
        snprintf(line, sizeof line, "ani %d %d %d\n", i, ans[i], ad[i]);
        out += line;
    }
    out += "area\n";
    static const char hex[] = "0123456789abcdef";
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            out += hex[doc_at(x, y) >> 4];
            out += hex[doc_at(x, y) & 15];
        }
        out += '\n';
    }
    return out;
}

namespace {
struct session {
    int slot = 0, region[4] = {1, 1, 64, 64};
    int16_t ans[ANI_SLOTS], ad[ANI_SLOTS];
    uint8_t area[64 * 64];
};
}  // namespace

// Reads a session file; false when it is missing or not one.  Every value
// is kept within what the editor can show.
static bool read_session(session* s) {
    std::string text;
    if (!read_recovery_file(SESSION_NAME, text) || text.empty()) return false;
    // Lines as a stream's fgets would give them: at most n - 1 characters,
    // through the newline.
    size_t at = 0;
    auto next_line = [&](char* buf, size_t n) {
        if (at >= text.size()) return false;
        size_t len = 0;
        while (len + 1 < n && at < text.size()) {
            const char c = text[at++];
            buf[len++] = c;
            if (c == '\n') break;
        }
        buf[len] = 0;
        return true;
    };
    char line[256];
    bool ok = next_line(line, sizeof line) && !strcmp(line, "zepsprite session 1\n");
    for (int i = 0; i < ANI_SLOTS; i++) {
        s->ans[i] = -1;
        s->ad[i] = 0;
    }
    memset(s->area, 0, sizeof s->area);
    while (ok && next_line(line, sizeof line)) {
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
                ok = next_line(row, sizeof row);
                for (int x = 0; ok && x < 64; x++) {
                    unsigned v = 0;
                    ok = sscanf(row + x * 2, "%2x", &v) == 1;
                    s->area[x * 64 + y] = uint8_t(v);
                }
            }
            break;
        }
    }
    return ok;
}

// The set as the recovery file holds it: slots 0 to the last occupied one.
static void encode_set(byte_writer& out) {
    int16_t last = 0;
    for (int n = SPR_LASTSLOT; n >= 0; n--)
        if (sprites[n]) {
            last = int16_t(n);
            break;
        }
    sprites_encode(out, palette, sprites, 0, last);
}

int recover_write_now(std::string* why) {
    const uint64_t h = session_hash();
    if (h == saved_hash || h == written_hash) return 0;
    byte_writer out;
    encode_set(out);
    std::string failed = write_recovery_file(RECOVERY_NAME, out.out.data(), out.size());
    if (failed.empty()) {
        const std::string text = session_text();
        failed = write_recovery_file(SESSION_NAME, text.data(), text.size());
    }
    if (!failed.empty()) {
        if (why) *why = failed;
        return -1;
    }
    written_hash = h;
    pending_since_us = 0;
    return 1;
}

static void emergency(int reason) {
    if (reason == ZEP_EMERGENCY_MEMORY) fputs("zepsprite: out of memory\n", stderr);
    std::string why;
    const int written = recover_write_now(&why);
    if (written > 0) fprintf(stderr, "zepsprite: unsaved sprites kept in %s\n", zep_shown(recover_path()).c_str());
    if (written < 0) {
        // With the display gone there is no window to show a box in.
        if (reason == ZEP_EMERGENCY_DISPLAY) fprintf(stderr, "zepsprite: unsaved sprites could not be kept: %s\n", zep_shown(why).c_str());
        else recover_report("unsaved sprites could not be kept", why, "Unsaved sprites NOT kept!");
    }
    // With the display gone the exit handlers must not run: they would try
    // to take the window down over the dead connection.
    if (reason == ZEP_EMERGENCY_DISPLAY) std::_Exit(1);
    if (reason == ZEP_EMERGENCY_SIGNAL) exit(128 + 15);
    exit(written < 0 || reason == ZEP_EMERGENCY_MEMORY ? 1 : 0);
}

// Memory held back for the way out: when an allocation fails, it is given
// up so that the recovery copy can still be encoded and written.
static void* memory_reserve = nullptr;
static constexpr size_t MEMORY_RESERVE = 48u << 20;

static void out_of_memory() {
    std::set_new_handler(nullptr);
    free(memory_reserve);
    memory_reserve = nullptr;
    zep_emergency_hook = nullptr;
    emergency(ZEP_EMERGENCY_MEMORY);
}

// Asked by the host outside the program's flow (a page being hidden or
// unloaded): the work is written now when asked to; says whether any is
// unsaved.
static int keep_for_host(int write) {
    if (write) {
        std::string why;
        if (recover_write_now(&why) < 0) fprintf(stderr, "zepsprite: unsaved sprites could not be kept: %s\n", why.c_str());
    }
    return session_hash() != saved_hash;
}

void recover_init() {
    saved_hash = written_hash = session_hash();
    saved_set_hash = set_hash();
    last_check_us = zep_now_us();
    checked_input = zep_input_count();
    pending_since_us = 0;
    zep_emergency_hook = emergency;
    zep_keep_hook = keep_for_host;
    zep_catch_termination();
    if (!memory_reserve) memory_reserve = malloc(MEMORY_RESERVE);
    std::set_new_handler(out_of_memory);
    std::string why;
    if (recovery_dir(why, false).empty())
        recover_report("no recovery copy of unsaved work will be kept", why, "No recovery copy will be kept!");
}

void recover_mark_saved() {
    saved_hash = session_hash();
    saved_set_hash = set_hash();
}

bool recover_set_unsaved() { return set_hash() != saved_set_hash; }

static void check_session();

void recover_tick() {
    check_session();
    // The host could not keep the files written (a page's storage refused
    // them): the saves and the recovery copy would be gone at the next start.
    if (zep_store_news() == 1)
        recover_report("files written are not kept", "the browser's storage refused them", "Files NOT kept!");
    // The next check is timed work only while something may have changed:
    // an idle editor sleeps until input.
    if (zep_input_count() != checked_input || pending_since_us || macrostate == 2) zep_wake_at(last_check_us + CHECK_US);
}

static void check_session() {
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
        // A failure is told once, and again only when its reason changes
        // or after a write has worked in between.
        static std::string told;
        std::string why;
        const int r = recover_write_now(&why);
        if (r > 0) told.clear();
        if (r < 0) {
            pending_since_us = 0;  // tried again at the next change
            if (why != told) recover_report("autosave failed, unsaved sprites are not kept", why, "Autosave failed!");
            told = why;
        }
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
    fullclip();
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) doc_set(x, y, r.area[x * 64 + y]);
    doc_show(DOC_VIEW);
    sx = int16_t(r.region[0]);
    sy = int16_t(r.region[1]);
    rx = int16_t(r.region[2]);
    ry = int16_t(r.region[3]);
    writesize();
    moveslider();
    mon();
}

void recover_offer() {
    std::string data;
    if (!read_recovery_file(RECOVERY_NAME, data)) return;
    if (!yesno("Recover unsaved sprites?")) {
        // A window close ended the question: no answer, the files stay.
        if (zep_quit_requested) return;
        remove_recovery_files();
        return;
    }
    static block loaded[SPR_SLOTS];
    uint8_t pal[768];
    for (block& b : loaded) b = nullptr;
    if (sprites_decode(reinterpret_cast<const uint8_t*>(data.data()), data.size(), pal, loaded, 0, SPR_LASTSLOT) != 0)
        return;
    wfreesprites(sprites, 0, SPR_LASTSLOT);
    for (int i = 0; i < SPR_SLOTS; i++) sprites[i] = loaded[i];
    memcpy(palette, pal, sizeof pal);
    wsetpalette(0, 255, palette);
    static session kept;
    if (read_session(&kept)) restore_session(kept);
    // The recovered session is still unsaved work: the files stay until the
    // user saves and quits, and are rewritten as the session changes.
    written_hash = session_hash();
    moff();
    drawsprite();
    drawcross();
    newsprite();
    mon();
}

void recover_clean_quit() { remove_recovery_files(); }
