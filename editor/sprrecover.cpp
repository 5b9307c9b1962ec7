// Keeping unsaved work through crashes, signals and closed windows.
#include "editor/sprrecover.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/sprdialog.h"
#include "editor/sprmain.h"
#include "editor/sprscreen.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"

static uint64_t saved_hash = 0;    // the set as last saved or loaded
static uint64_t written_hash = 0;  // the set as last written for recovery
static uint64_t last_check_us = 0;
static constexpr uint64_t CHECK_US = 60ull * 1000000;

// FNV-1a over the palette and every occupied slot with its number.
static uint64_t set_hash() {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(palette, 768);
    for (int i = 0; i < SPR_SLOTS; i++) {
        if (!sprites[i]) continue;
        uint8_t slot[2] = {uint8_t(i), uint8_t(i >> 8)};
        mix(slot, 2);
        mix(sprites[i], 4 + size_t(uint16_t(wgetblockwidth(sprites[i]))) * uint16_t(wgetblockheight(sprites[i])));
    }
    return h;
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

int recover_write_now() {
    const uint64_t h = set_hash();
    if (h == saved_hash || h == written_hash) return 0;
    const std::string path = recover_path();
    if (!make_dirs(path.substr(0, path.rfind('/')))) return 0;
    if (savesprites(palette, path.c_str(), sprites, 0) != 0) return 0;
    written_hash = h;
    return 1;
}

static void emergency(int reason) {
    const int written = recover_write_now();
    if (written) fprintf(stderr, "zepsprite: unsaved sprites kept in %s\n", recover_path().c_str());
    exit(reason == ZEP_EMERGENCY_SIGNAL ? 128 + 15 : 0);
}

void recover_init() {
    saved_hash = written_hash = set_hash();
    last_check_us = zep_now_us();
    zep_emergency_hook = emergency;
    zep_catch_termination();
}

void recover_mark_saved() { saved_hash = set_hash(); }

void recover_tick() {
    const uint64_t now = zep_now_us();
    if (now - last_check_us < CHECK_US) return;
    last_check_us = now;
    recover_write_now();
}

void recover_offer() {
    const std::string path = recover_path();
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return;
    if (!yesno("Recover unsaved sprites?")) {
        unlink(path.c_str());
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
    // The recovered set is still unsaved work: the file stays until the
    // user saves and quits, and is rewritten as the set changes.
    written_hash = set_hash();
    moff();
    drawsprite();
    newsprite();
    mon();
}

void recover_clean_quit() { unlink(recover_path().c_str()); }
