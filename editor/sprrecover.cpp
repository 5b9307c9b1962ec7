// Keeping unsaved work through crashes, signals and closed windows.
#include "editor/sprrecover.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
#include "toolkit/formats/wsave.h"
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
// FNV-1a taken eight bytes at a step: a full set (8 MB) hashes in about
// 2.5 ms instead of 10, and a change anywhere still changes the value.
struct fnv {
    uint64_t h = 1469598103934665603ull;
    void mix(const void* data, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            memcpy(&w, p + i, 8);
            h = (h ^ w) * 1099511628211ull;
            h ^= h >> 29;
        }
        for (; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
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
    f.mix(wblockpixels(doc_area()), DOC_SIDE * DOC_SIDE);
    f.mix(ans, sizeof ans);
    f.mix(ad, sizeof ad);
    return f.h;
}

static constexpr const char* RECOVERY_NAME = "recovery.spr";
static constexpr const char* SESSION_NAME = "recovery.session";

// Makes each missing directory of the path with mode 0700.
static bool make_dirs(const std::string& dir, std::string& why) {
    for (size_t at = 1; at <= dir.size(); at++) {
        if (at != dir.size() && dir[at] != '/') continue;
        std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot make " + part + ": " + strerror(errno);
            return false;
        }
    }
    return true;
}

// Where the directory would be, from the environment; "" when neither
// variable gives an absolute path.
static std::string state_dir_name() {
    if (const char* x = getenv("XDG_STATE_HOME"); x && *x == '/') return std::string(x) + "/zepsprite";
    if (const char* home = getenv("HOME"); home && *home == '/') return std::string(home) + "/.local/state/zepsprite";
    return "";
}

// Opens the directory itself (never through a link) and checks on the
// descriptor that it is the user's own and writable by no one else.
static int open_state_dir(const std::string& dir, std::string& why) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = dir + (errno == ELOOP || errno == ENOTDIR ? ": not a directory (a link or a file)" : ": " + std::string(strerror(errno)));
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = dir + ": not a directory";
    } else if (st.st_uid != geteuid()) {
        why = dir + ": belongs to another user";
    } else if (st.st_mode & 022) {
        why = dir + ": others may write in it";
    } else {
        return fd;
    }
    close(fd);
    return -1;
}

std::string recovery_dir(std::string& why, bool create) {
    const std::string dir = state_dir_name();
    if (dir.empty()) {
        why = "neither XDG_STATE_HOME nor HOME names a directory";
        return "";
    }
    struct stat st;
    if (!create && lstat(dir.c_str(), &st) != 0 && errno == ENOENT) return dir;
    if (create && !make_dirs(dir, why)) return "";
    int fd = open_state_dir(dir, why);
    if (fd < 0) return "";
    close(fd);
    return dir;
}

std::string recover_path() {
    std::string why, dir = recovery_dir(why, false);
    return dir.empty() ? "" : dir + "/" + RECOVERY_NAME;
}

// The directory, checked, as a descriptor for the *at calls.
static int recovery_dir_fd(std::string& why, bool create) {
    const std::string dir = recovery_dir(why, create);
    return dir.empty() ? -1 : open_state_dir(dir, why);
}

std::string write_recovery_file(const char* name, const void* bytes, size_t size) {
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    std::string why;
    const int dfd = recovery_dir_fd(why, true);
    if (dfd < 0) return why;
    // Leftovers of a write that was cut short go first.
    if (DIR* d = fdopendir(dup(dfd))) {
        while (dirent* e = readdir(d))
            if (zep_savefile_is_temporary(name, e->d_name)) unlinkat(dfd, e->d_name, 0);
        closedir(d);
    }
    // A fresh name that nothing can have been planted at: O_EXCL refuses
    // an existing entry and O_NOFOLLOW a link.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string tmp;
    int fd = -1;
    uint64_t seed = zep_now_us() ^ (uint64_t(getpid()) << 32) ^ uint64_t(uintptr_t(&tmp));
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        tmp = std::string(name) + ".tmp-";
        for (int i = 0; i < 6; i++) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            tmp += letters[(seed >> 33) % 62];
        }
        fd = openat(dfd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        why = std::string("cannot create a file in the state directory: ") + strerror(errno);
        close(dfd);
        return why;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t w = write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            why = strerror(w == 0 ? ENOSPC : errno);
            break;
        }
        done += size_t(w);
    }
    if (why.empty() && fsync(fd) != 0) why = strerror(errno);
    if (close(fd) != 0 && why.empty()) why = strerror(errno);
    // rename replaces whatever entry recovery.spr is, a link included,
    // without following it.
    if (why.empty() && renameat(dfd, tmp.c_str(), dfd, name) != 0) why = strerror(errno);
    if (!why.empty()) unlinkat(dfd, tmp.c_str(), 0);
    else fsync(dfd);
    close(dfd);
    return why;
}

bool read_recovery_file(const char* name, std::string& data) {
    data.clear();
    std::string why;
    const int dfd = recovery_dir_fd(why, false);
    if (dfd < 0) return false;
    int fd = openat(dfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    close(dfd);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
              uint64_t(st.st_size) <= ZEP_MAX_FILE_BYTES;
    if (ok) {
        data.resize(size_t(st.st_size));
        size_t done = 0;
        while (ok && done < data.size()) {
            ssize_t r = read(fd, &data[done], data.size() - done);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) ok = false;
            else done += size_t(r);
        }
    }
    close(fd);
    if (!ok) data.clear();
    return ok;
}

static void remove_recovery_files() {
    std::string why;
    const int dfd = recovery_dir_fd(why, false);
    if (dfd < 0) return;
    unlinkat(dfd, RECOVERY_NAME, 0);
    unlinkat(dfd, SESSION_NAME, 0);
    close(dfd);
}

void recover_report(const char* what, const std::string& why, const char* box_text) {
    fprintf(stderr, "zepsprite: %s: %s\n", what, why.c_str());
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
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    if (!f) return "";
    fprintf(f, "zepsprite session 1\nslot %d\nregion %d %d %d %d\n", snum, sx, sy, rx, ry);
    for (int i = 0; i < ANI_SLOTS; i++) fprintf(f, "ani %d %d %d\n", i, ans[i], ad[i]);
    fputs("area\n", f);
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) fprintf(f, "%02x", doc_at(x, y));
        fputc('\n', f);
    }
    fclose(f);
    std::string out(text ? text : "", size);
    free(text);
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
    FILE* f = fmemopen(text.data(), text.size(), "r");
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
    std::string why;
    const int written = recover_write_now(&why);
    if (written > 0) fprintf(stderr, "zepsprite: unsaved sprites kept in %s\n", recover_path().c_str());
    if (written < 0) {
        // With the display gone there is no window to show a box in.
        if (reason == ZEP_EMERGENCY_DISPLAY) fprintf(stderr, "zepsprite: unsaved sprites could not be kept: %s\n", why.c_str());
        else recover_report("unsaved sprites could not be kept", why, "Unsaved sprites NOT kept!");
    }
    // With the display gone the exit handlers must not run: they would try
    // to take the window down over the dead connection.
    if (reason == ZEP_EMERGENCY_DISPLAY) _exit(1);
    if (reason == ZEP_EMERGENCY_SIGNAL) exit(128 + 15);
    exit(written < 0 ? 1 : 0);
}

void recover_init() {
    saved_hash = written_hash = session_hash();
    saved_set_hash = set_hash();
    last_check_us = zep_now_us();
    checked_input = zep_input_count();
    pending_since_us = 0;
    zep_emergency_hook = emergency;
    zep_catch_termination();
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
