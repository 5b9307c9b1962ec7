// Sprite files: reader, the toolkit's writer, the editor's writer with its
// backup copy, and the releaser.
#include "toolkit/formats/loadspr.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "toolkit/formats/libr.h"
#include "toolkit/formats/picture.h"
#include "toolkit/os/os.h"
#include "toolkit/wscreen.h"

ZEP_MODULE_ID("loadspr");

static const char sprite_signature[14] = " Sprite File ";

static bool signature_matches(const uint8_t* s) {
    for (int i = 0; i < 13; i++)
        if (tolower(s[i]) != tolower(uint8_t(sprite_signature[i]))) return false;
    return true;
}

int16_t sprites_decode(const uint8_t* data, size_t size, uint8_t* palette, block* sprites, int16_t start,
                       int16_t end) {
    byte_reader r(data, size);
    uint16_t version = r.u16le();
    int32_t first = version <= 3 ? 1 : 0;
    uint8_t sig[13];
    if (!r.bytes(sig, sizeof sig) || !signature_matches(sig)) return 0;

    // Components above 63 would break the 6-bit palette every other routine
    // relies on; a short palette reads as zeros.
    uint8_t pal[768];
    r.bytes(pal, sizeof pal);
    for (int i = 0; i < 768; i++) palette[i] = pal[i] > 63 ? 63 : pal[i];
    int16_t last = int16_t(r.u16le());

    for (int32_t n = start < 0 ? 0 : start; n <= end; n++) sprites[n] = nullptr;

    for (int32_t n = first; n <= last; n++) {
        if (!r.has(2)) break;  // the file ends early: the remaining slots stay empty
        if (r.u16le() != 1) continue;
        if (!r.has(4)) break;
        uint16_t w = r.u16le();
        uint16_t h = r.u16le();
        // A record this large cannot come from a real set; nothing after it is trusted.
        if (w > ZEP_MAX_PICTURE_SIDE || h > ZEP_MAX_PICTURE_SIDE) break;
        size_t count = size_t(w) * h;
        bool wanted = n >= start && n <= end && zep_picture_size_ok(w, h);
        block b = wanted ? wallocblock(int16_t(w), int16_t(h)) : nullptr;
        if (!b) {
            if (!r.skip(count)) break;
            continue;
        }
        // A record cut short keeps what it holds; the missing pixels are 0.
        zep_copy_available(r, wblockpixels(b), count);
        sprites[n] = b;
        if (r.failed) break;
    }
    return 0;
}

int16_t wloadsprites(uint8_t* palette, const char* name, block* sprites, int16_t start, int16_t end) {
    std::vector<uint8_t> data;
    if (!zep_loadfile(name, data)) return -1;
    return sprites_decode(data.data(), data.size(), palette, sprites, start, end);
}

void wfreesprites(block* sprites, int16_t start, int16_t end) {
    for (int32_t n = start < 0 ? 0 : start; n <= end; n++) {
        if (sprites[n]) {
            wfreeblock(sprites[n]);
            sprites[n] = nullptr;
        }
    }
}

void sprites_encode(byte_writer& out, const uint8_t* palette, block* sprites, int16_t start, int16_t last) {
    out.u16le(SPRITE_FILE_VERSION);
    out.bytes(sprite_signature, 13);
    out.bytes(palette, 768);
    out.u16le(uint16_t(last));
    for (int32_t n = 0; n < start; n++) out.u16le(0);
    for (int32_t n = start < 0 ? 0 : start; n <= last; n++) {
        block b = sprites[n];
        if (!b) {
            out.u16le(0);
            continue;
        }
        out.u16le(1);
        size_t w = size_t(b[0] | (b[1] << 8));
        size_t h = size_t(b[2] | (b[3] << 8));
        out.bytes(b, 4 + w * h);
    }
}

int16_t wsavesprites(const uint8_t* palette, const char* name, block* sprites, int16_t start, int16_t end) {
    int16_t last = 0;
    for (int32_t n = end; n >= 0; n--) {
        if (sprites[n]) {
            last = int16_t(n);
            break;
        }
    }
    byte_writer out;
    sprites_encode(out, palette, sprites, start, last);
    return zep_savefile(name, out.out.data(), out.size()) ? 0 : -1;
}

std::string sprbackupname(const char* name) {
    std::string s(name);
    size_t base = s.rfind('/');
    base = base == std::string::npos ? 0 : base + 1;
    size_t dot = s.find('.', base);
    if (dot == std::string::npos) return s + ".SPB";
    return s.substr(0, dot + 1) + "SPB";
}

// Copies the old file to its backup name; false when the copy failed.  The
// copy goes through zep_savefile, so an older backup survives a failed copy.
static bool copy_for_backup(const char* from, const char* to) {
    if (os_same_file(from, to)) return true;  // copying a file onto itself would empty it
    std::vector<uint8_t> data;
    return zep_loadfile_plain(from, data) && zep_savefile(to, data.data(), data.size());
}

int16_t savesprites(const uint8_t* palette, const char* name, block* set, int16_t backup) {
    // An empty set is stored with all its records, up to the last slot.
    int16_t last = SPRITE_LAST_SLOT;
    for (int32_t n = SPRITE_LAST_SLOT; n >= 0; n--) {
        if (set[n]) {
            last = int16_t(n);
            break;
        }
    }
    byte_writer out;
    sprites_encode(out, palette, set, 0, last);
    // The new file is complete before anything changes; then the backup is
    // refreshed; only then does the new file replace the old one.  A backup
    // that cannot be made fails the save, leaving both files as they were.
    char tmp[4096 + 32];
    if (!zep_savefile_prepare(name, out.out.data(), out.size(), tmp, sizeof tmp)) return -1;
    os_info st;
    if (backup && os_stat(name, &st) == 0 && !copy_for_backup(name, sprbackupname(name).c_str())) {
        zep_savefile_abort(tmp);
        return -1;
    }
    return zep_savefile_commit(tmp, name) ? 0 : -1;
}
