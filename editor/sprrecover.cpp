// Keeping unsaved work through crashes, signals and closed windows.
#include "editor/sprrecover.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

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
#include "toolkit/formats/picture.h"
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

// Each running editor keeps its own copy, session-ID.spr: the set as a
// sprite file with the rest of the session after it, one file, so the two
// can never come from different writes.  session-ID.lock, locked for as
// long as the editor runs, tells a running session's copy from one whose
// editor is gone; only the latter are offered at a start.  Copies of
// earlier versions (recovery.spr, recovery.session) are offered as ones
// whose editor is gone.
static constexpr const char* LEGACY_NAME = "recovery.spr";
static constexpr const char* LEGACY_SESSION_NAME = "recovery.session";
static constexpr size_t ID_DIGITS = 16;
static std::string own_id;  // "" until the lock is held
static int own_lock = -1;
static bool copy_on_disk = false;  // this session's copy exists

static std::string copy_name(const std::string& id) { return "session-" + id + ".spr"; }
static std::string lock_name(const std::string& id) { return "session-" + id + ".lock"; }

// The ID of a session's copy or lock file name, "" when leaf is neither.
static std::string id_of(const std::string& leaf) {
    if (leaf.compare(0, 8, "session-") != 0 || leaf.size() < 8 + ID_DIGITS) return "";
    const std::string id = leaf.substr(8, ID_DIGITS), rest = leaf.substr(8 + ID_DIGITS);
    if (rest != ".spr" && rest != ".lock") return "";
    for (char c : id)
        if (!strchr("0123456789abcdef", c)) return "";
    return id;
}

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
    return dir.empty() || own_id.empty() ? "" : dir + "/" + copy_name(own_id);
}

// Takes this session's lock under a fresh ID, once: "" when held, else why not.
static std::string hold_session(const std::string& dir) {
    if (own_lock >= 0) return "";
    for (int attempt = 0; attempt < 16; attempt++) {
        char id[ID_DIGITS + 1];
        snprintf(id, sizeof id, "%016llx", (unsigned long long)os_unique());
        const int fd = os_private_lock(dir, lock_name(id).c_str(), true);
        if (fd >= 0) {
            own_lock = fd;
            own_id = id;
            return "";
        }
        if (errno != EEXIST) break;
    }
    return std::string("cannot create a file in the state directory: ") + strerror(errno);
}

// This session's copy goes (after a save, a load or a clean quit).
static void remove_own_copy() {
    std::string why;
    const std::string dir = recovery_dir(why, false);
    if (!dir.empty() && !own_id.empty() && copy_on_disk) os_private_remove(dir, copy_name(own_id).c_str());
    copy_on_disk = false;
}

void recover_report(const char* what, const std::string& why, const char* box_text) {
    // The reasons name paths from the environment: shown escaped.
    fprintf(stderr, "zepsprite: %s: %s\n", what, zep_shown(why).c_str());
    if (zep_host() && box_text) timedmessage(box_text);
}

// The session beside the sprite file, as text:
//   zepsprite session 1
//   written MS                 (when, in milliseconds of the calendar)
//   slot N
//   region SX SY RX RY
//   ani SLOT SPRITE DELAY      (one line per sequence slot)
//   area                       (then 64 rows of 128 hex digits)
static std::string session_text() {
    char line[96];
    // "written": when, in milliseconds of the calendar, so that copies
    // are offered newest first where file times count only seconds.
    const long long written_ms = (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
    snprintf(line, sizeof line, "zepsprite session 1\nwritten %lld\nslot %d\nregion %d %d %d %d\n", written_ms, snum,
             sx, sy, rx, ry);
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

// Reads the session from its text; false when it is not one.  Every value
// is kept within what the editor can show.
static bool read_session(const std::string& text, session* s) {
    if (text.empty()) return false;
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

// The length of the whole sprite set at the start of data, as this
// editor writes it; 0 when data does not start with one (another version
// or signature, a palette or a record cut short, a slot past the last, a
// sprite larger than the editor takes).
static size_t set_extent(const std::string& text) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(text.data());
    static block none[SPR_SLOTS];
    static const uint8_t blank[768] = {};
    byte_writer head;
    sprites_encode(head, blank, none, 0, 0);
    if (text.size() < SPRITE_FILE_HEADER || memcmp(data, head.out.data(), 15) != 0) return 0;
    for (size_t i = 15; i < 15 + 768; i++)
        if (data[i] > 63) return 0;
    byte_reader r(data, text.size());
    r.seek(SPRITE_FILE_HEADER - 2);
    const int last = r.u16le();
    if (last > SPR_LASTSLOT) return 0;
    for (int n = 0; n <= last; n++) {
        if (!r.has(2)) return 0;
        const uint16_t flag = r.u16le();
        if (flag == 0) continue;
        if (flag != 1 || !r.has(4)) return 0;
        const uint16_t w = r.u16le(), h = r.u16le();
        if (!zep_picture_size_ok(w, h) || !r.skip(size_t(w) * h)) return 0;
    }
    return r.pos;
}

int recover_write_now(std::string* why) {
    const uint64_t h = session_hash();
    if (h == saved_hash || h == written_hash) return 0;
    std::string failed;
    const std::string dir = recovery_dir(failed, true);
    if (!dir.empty()) failed = hold_session(dir);
    if (failed.empty()) {
        byte_writer out;
        encode_set(out);
        const std::string text = session_text();
        out.bytes(text.data(), text.size());
        failed = os_private_write(dir, copy_name(own_id).c_str(), out.out.data(), out.size());
    }
    if (!failed.empty()) {
        if (why) *why = failed;
        return -1;
    }
    copy_on_disk = true;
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
        if (recover_write_now(&why) < 0) recover_report("unsaved sprites could not be kept", why, nullptr);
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
    std::string dir = recovery_dir(why, false);
    // The session's lock is taken at once where the directory is there;
    // the first write makes the directory otherwise.
    if (!dir.empty()) {
        os_info st;
        if (os_stat(dir.c_str(), &st, false) == 0) why = hold_session(dir);
        if (!why.empty()) dir.clear();
    }
    if (dir.empty())
        recover_report("no recovery copy of unsaved work will be kept", why, "No recovery copy will be kept!");
}

void recover_mark_saved() {
    saved_hash = session_hash();
    saved_set_hash = set_hash();
    // What is on disk now is the work: a copy of older work would offer
    // to bring back what the file already holds, or something older.
    remove_own_copy();
    written_hash = saved_hash;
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

namespace {
// A copy whose editor is gone, held by its lock while it is looked at.
struct dead_copy {
    std::string id;  // "" for a copy of an earlier version
    std::string name;
    int lock = -1;
    int64_t written = 0;  // the copy's own time of writing (0 when it has none), then the file's
    int64_t mtime = 0;
};
}  // namespace

// Removes what a gone session's writes left: its cut-short temporaries.
static void remove_temporaries(const std::string& dir, const std::vector<std::string>& names, const std::string& of) {
    for (const std::string& leaf : names)
        if (os_is_temporary(of.c_str(), leaf.c_str())) os_private_remove(dir, leaf.c_str());
}

// When a copy says it was written, 0 when it does not say.
static int64_t written_at(const std::string& dir, const std::string& name) {
    std::string data;
    if (!os_private_read(dir, name.c_str(), data, ZEP_MAX_FILE_BYTES)) return 0;
    const size_t extent = set_extent(data);
    long long ms = 0;
    if (!extent || sscanf(data.c_str() + extent, "zepsprite session 1\nwritten %lld", &ms) != 1) return 0;
    return ms;
}

// The copies of sessions no longer running, newest first, each held by
// its lock.  Locks of gone sessions without a copy go.
static std::vector<dead_copy> dead_copies(const std::string& dir) {
    std::vector<dead_copy> out;
    std::vector<std::string> names;
    if (os_list_dir(dir.c_str(), names) != 0) return out;
    std::vector<std::string> ids;
    for (const std::string& leaf : names) {
        const std::string id = id_of(leaf);
        if (!id.empty() && id != own_id && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    for (const std::string& id : ids) {
        const int lock = os_private_lock(dir, lock_name(id).c_str(), false);
        if (lock < 0) continue;  // running, or cannot be told: left alone
        remove_temporaries(dir, names, copy_name(id));
        os_info st;
        if (os_stat((dir + "/" + copy_name(id)).c_str(), &st, false) == 0 && st.kind == OS_REGULAR) {
            out.push_back({id, copy_name(id), lock, written_at(dir, copy_name(id)), st.mtime_ns});
        } else {
            os_private_remove(dir, lock_name(id).c_str());
            os_private_unlock(lock);
        }
    }
    os_info st;
    if (os_stat((dir + "/" + LEGACY_NAME).c_str(), &st, false) == 0 && st.kind == OS_REGULAR)
        out.push_back({"", LEGACY_NAME, -1, 0, st.mtime_ns});
    std::sort(out.begin(), out.end(), [](const dead_copy& a, const dead_copy& b) {
        return a.written != b.written ? a.written > b.written : a.mtime > b.mtime;
    });
    return out;
}

// A gone session's copy is dealt with: its files go and its lock is let go.
static void drop(const std::string& dir, dead_copy& c) {
    os_private_remove(dir, c.name.c_str());
    if (c.id.empty()) os_private_remove(dir, LEGACY_SESSION_NAME);
    else os_private_remove(dir, lock_name(c.id).c_str());
    os_private_unlock(c.lock);
    c.lock = -1;
}

// Takes a checked copy as the session: the set, then what goes with it.
static void take(const std::string& data, size_t extent, const std::string& session_bytes) {
    static block loaded[SPR_SLOTS];
    uint8_t pal[768];
    for (block& b : loaded) b = nullptr;
    sprites_decode(reinterpret_cast<const uint8_t*>(data.data()), extent, pal, loaded, 0, SPR_LASTSLOT);
    wfreesprites(sprites, 0, SPR_LASTSLOT);
    for (int i = 0; i < SPR_SLOTS; i++) sprites[i] = loaded[i];
    memcpy(palette, pal, sizeof pal);
    wsetpalette(0, 255, palette);
    static session kept;
    if (read_session(session_bytes, &kept)) restore_session(kept);
    moff();
    drawsprite();
    drawcross();
    newsprite();
    mon();
}

void recover_offer() {
    std::string why;
    const std::string dir = recovery_dir(why, false);
    if (dir.empty()) return;
    std::vector<dead_copy> copies = dead_copies(dir);
    bool taken = false;
    for (dead_copy& c : copies) {
        if (taken || zep_quit_requested) {
            os_private_unlock(c.lock);
            continue;
        }
        // Only a whole set is offered: nothing is asked about, or read
        // from, a copy cut short or of another kind.
        std::string data, session_bytes;
        size_t extent = 0;
        if (os_private_read(dir, c.name.c_str(), data, ZEP_MAX_FILE_BYTES)) extent = set_extent(data);
        if (!extent) {
            fprintf(stderr, "zepsprite: %s: not a whole recovery copy; left as it is\n",
                    zep_shown(dir + "/" + c.name).c_str());
            os_private_unlock(c.lock);
            continue;
        }
        if (c.id.empty()) os_private_read(dir, LEGACY_SESSION_NAME, session_bytes, 1 << 20);
        else session_bytes = data.substr(extent);
        if (!yesno("Recover unsaved sprites?")) {
            // A window close ended the question: no answer, the copy stays.
            if (!zep_quit_requested) drop(dir, c);
            else os_private_unlock(c.lock);
            continue;
        }
        take(data, extent, session_bytes);
        taken = true;
        // The recovered work is unsaved: it becomes this session's copy,
        // and the old one goes once that is written.
        written_hash = 0;
        const int written = recover_write_now(&why);
        if (written < 0) {
            recover_report("autosave failed, unsaved sprites are not kept", why, "Autosave failed!");
            os_private_unlock(c.lock);
        } else {
            drop(dir, c);
        }
    }
}

void recover_clean_quit() {
    remove_own_copy();
    if (own_lock < 0) return;
    std::string why;
    const std::string dir = recovery_dir(why, false);
    if (!dir.empty()) os_private_remove(dir, lock_name(own_id).c_str());
    os_private_unlock(own_lock);
    own_lock = -1;
    own_id.clear();
}
