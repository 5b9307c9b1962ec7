// Loading and saving sprite files, and the sprite-to-font command.
#include "editor/sprfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "editor/sprdialog.h"
#include "editor/sprfont.h"
#include "editor/sprlater.h"
#include "editor/sprmain.h"
#include "editor/sprscreen.h"
#include "editor/sprsetup.h"
#include "editor/sprslots.h"
#include "toolkit/device/mouse.h"
#include "toolkit/formats/bytes.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/wfile.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"

static const char SIGNATURE[] = " Sprite File ";  // 13 characters, no terminator in the file

static void savescreen() { wcopyscreen(0, 0, 319, 199, nullptr, 0, 0, background); }
static void restorescreen() { wcopyscreen(0, 0, 319, 199, background, 0, 0, nullptr); }

// ---- writing files without ever destroying the old one ----

// Writes data to a new temporary file in the target's directory.  Returns
// its name, or an empty string (nothing left behind) on any failure.
static std::string writetemp(const std::string& target, const uint8_t* data, size_t size) {
    std::string tmpl = target + ".XXXXXX";
    std::vector<char> path(tmpl.begin(), tmpl.end());
    path.push_back('\0');
    int fd = mkstemp(path.data());
    if (fd < 0) return "";
    std::string tmp(path.data());
    // The new file gets the old one's permissions, or the usual ones.
    struct stat st;
    mode_t mode;
    if (stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0;
    size_t done = 0;
    while (ok && done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += size_t(n);
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (!ok) {
        unlink(tmp.c_str());
        return "";
    }
    return tmp;
}

// A symbolic link is replaced through: the file it names gets the new bytes.
static std::string realtarget(const char* name) {
    char buf[PATH_MAX];
    struct stat st;
    if (lstat(name, &st) == 0 && S_ISLNK(st.st_mode) && realpath(name, buf)) return buf;
    return name;
}

static int commit(const std::string& tmp, const std::string& target) {
    if (rename(tmp.c_str(), target.c_str()) == 0) return 1;
    unlink(tmp.c_str());
    return 0;
}

int writefile_replace(const char* name, const uint8_t* data, size_t size) {
    std::string target = realtarget(name);
    std::string tmp = writetemp(target, data, size);
    return !tmp.empty() && commit(tmp, target);
}

static int readwhole(const char* name, std::vector<uint8_t>& out) {
    FILE* f = fopen(name, "rb");
    if (!f) return 0;
    out.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    int ok = !ferror(f);
    if (fclose(f) != 0) ok = 0;
    return ok;
}

std::string backupname(const char* name) {
    std::string s(name);
    size_t slash = s.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = s.find('.', start);
    if (dot == std::string::npos) return s + ".SPB";
    return s.substr(0, dot + 1) + "SPB";
}

// ---- the sprite file ----

static void spriteimage(byte_writer& w, const uint8_t* pal) {
    w.u16le(4);
    w.bytes(SIGNATURE, 13);
    w.bytes(pal, 768);
    int last = SPR_LASTSLOT;
    while (last >= 0 && !sprites[last]) last--;
    if (last < 0) last = SPR_LASTSLOT;
    maxsprite = last;
    w.u16le(uint16_t(last));
    for (int i = 0; i <= last; i++) {
        block b = sprites[i];
        if (!b) {
            w.u16le(0);
            continue;
        }
        w.u16le(1);
        size_t n = size_t(uint16_t(wgetblockwidth(b))) * uint16_t(wgetblockheight(b));
        w.bytes(b, 4 + n);
    }
    maxsprite = SPR_LASTSLOT;
}

int16_t savesprites(const uint8_t* pal, const char* name) {
    byte_writer w;
    spriteimage(w, pal);
    std::string target = realtarget(name);
    // The new file is written completely before anything is replaced.
    std::string tmp = writetemp(target, w.out.data(), w.out.size());
    if (tmp.empty()) return -1;
    struct stat st;
    if (set_backup && stat(target.c_str(), &st) == 0) {
        std::vector<uint8_t> old;
        if (!readwhole(target.c_str(), old) ||
            !writefile_replace(backupname(target.c_str()).c_str(), old.data(), old.size())) {
            // Without the backup that was asked for, the old file stays.
            unlink(tmp.c_str());
            return -1;
        }
    }
    return commit(tmp, target) ? 0 : -1;
}

// 1 when the file opens and starts with a sprite file's signature.
static int issprfile(const char* name, int* opened) {
    FILE* f = fopen(name, "rb");
    *opened = f != nullptr;
    if (!f) return 0;
    uint8_t head[15];
    size_t n = fread(head, 1, sizeof head, f);
    fclose(f);
    return n == sizeof head && strncasecmp(reinterpret_cast<char*>(head + 2), SIGNATURE, 13) == 0;
}

static void imposegreys() {
    if (coloroff) return;
    wsetrgb(253, 60, 60, 60, palette);
    wsetrgb(254, 45, 45, 45, palette);
    wsetrgb(255, 30, 30, 30, palette);
}

void cmd_loadsprites() {
    wclip(0, 0, 319, 199);
    moff();
    savescreen();
    mon();
    fname = wfilesel("spr", "Load a sprite file", 60, 10, background);
    if (!fname) {
        moff();
        restorescreen();
        mon();
        return;
    }
    int opened = 0;
    const char* problem = nullptr;
    messagebox("Loading Sprites...");
    if (!issprfile(fname, &opened)) {
        // The set in memory stays as it is: nothing is freed for a file
        // that cannot be read.
        problem = opened ? "Not a sprite file!" : "Cannot open the file!";
    } else {
        static block loaded[SPR_SLOTS];
        uint8_t pal[768];
        for (block& b : loaded) b = nullptr;
        if (wloadsprites(pal, fname, loaded, 0, SPR_LASTSLOT) != 0) {
            problem = "Cannot open the file!";
        } else {
            wfreesprites(sprites, 0, SPR_LASTSLOT);
            for (int i = 0; i < SPR_SLOTS; i++) sprites[i] = loaded[i];
            memcpy(palette, pal, sizeof pal);
        }
    }
    maxsprite = SPR_LASTSLOT;
    imposegreys();
    wsetpalette(0, 255, palette);
    free(fname);
    fname = nullptr;
    restoremouseshape();
    moff();
    restorescreen();
    mon();
    if (problem) {
        timedmessage(problem);
        return;
    }
    snum = 0;
    moveslider();
    drawsprite();
    newsprite();
}

void cmd_savesprites() {
    wclip(0, 0, 319, 199);
    moff();
    savescreen();
    mon();
    fname = wfilesel("spr", "Save a sprite file", 60, 10, background);
    maxsprite = SPR_LASTSLOT;
    int16_t result = 0;
    if (fname) {
        messagebox("Saving Sprites...");
        result = savesprites(palette, fname);
        free(fname);
        fname = nullptr;
        restoremouseshape();
    }
    moff();
    restorescreen();
    mon();
    if (result != 0) timedmessage("Could not save the sprites!");
    drawsprite();
    newsprite();
}

void cmd_makefont() {
    if (!yesno("Convert sprites to a font?")) return;
    moff();
    savescreen();
    mon();
    fname = wfilesel("wfn", "Save a font file", 60, 10, background);
    if (fname) {
        create_font(fname);
        free(fname);
        fname = nullptr;
    }
    moff();
    restorescreen();
    mon();
}
