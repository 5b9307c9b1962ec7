// The table of picture formats, and the wording of the readers' refusals.
#include "toolkit/formats/wpictures.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "toolkit/formats/picture.h"
#include "toolkit/formats/wblock.h"
#include "toolkit/formats/wbmp.h"
#include "toolkit/formats/wcel.h"
#include "toolkit/formats/wiff.h"
#include "toolkit/formats/wpak.h"
#include "toolkit/formats/wpcx.h"

// Finds a picture format by file name or extension and words the reasons readers give for refusing
// a file. Each table row carries load, save, decode and encode functions of one common shape, so
// callers need no case per format. Small adapters drop the palette argument for BLK and PAK and
// supply the size that the IFF writer takes separately.
ZEP_MODULE_ID("wpictures");

block zep_refusef(const char** why, const char* fmt, ...) {
    // One buffer per thread keeps the text alive after the return, but the next refusal on that
    // thread overwrites it. Longer wording is cut to 95 characters.
    thread_local char text[96];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return zep_refuse(why, text);
}

block zep_refuse_size(const char** why, int64_t width, int64_t height) {
    // Only picks the wording: the caller has already decided to refuse, so any size of at least
    // 1x1 is reported as past the limit.
    if (width < 1 || height < 1)
        return zep_refusef(why, "no pixels (size %lldx%lld)", (long long)width, (long long)height);
    return zep_refusef(why, "size %lldx%lld past the limit", (long long)width, (long long)height);
}

// The formats without a palette take none.
static block load_blk(const char* name, uint8_t*, const char** why) { return wloadblock(name, why); }
static int16_t save_blk(const char* name, block b, const uint8_t*) { return wsaveblock(name, b); }
static block dec_blk(const uint8_t* d, size_t n, uint8_t*, const char** why) { return blk_decode(d, n, why); }
static void enc_blk(byte_writer& out, block b, const uint8_t*) { blk_encode(out, b); }
static block load_pak(const char* name, uint8_t*, const char** why) { return wloadpak(name, why); }
static int16_t save_pak(const char* name, block b, const uint8_t*) { return wsavepak(name, b); }
static block dec_pak(const uint8_t* d, size_t n, uint8_t*, const char** why) { return pak_decode(d, n, why); }
static void enc_pak(byte_writer& out, block b, const uint8_t*) { pak_encode(out, b); }
static void enc_iff(byte_writer& out, block b, const uint8_t* palette) {
    // The block starts with two 16-bit numbers, low byte first: bytes 0x40, 0x01 give 64 + 256 =
    // 320.
    writeiff(out, int16_t(b[0] | (b[1] << 8)), int16_t(b[2] | (b[3] << 8)), b, palette);
}

const zep_picture_format zep_picture_formats[] = {
    {"blk", "BLK", false, load_blk, save_blk, dec_blk, enc_blk},
    {"pak", "PAK", false, load_pak, save_pak, dec_pak, enc_pak},
    {"pcx", "PCX", true, wloadpcx, wsavepcx, pcx_decode, pcx_encode},
    {"cel", "CEL", true, wloadcel, wsavecel, cel_decode, cel_encode},
    {"bmp", "BMP", true, wloadbmp, wsavebmp, bmp_decode, bmp_encode},
    {"lbm", "LBM", true, wloadiff, wsaveiff, iff_decode, enc_iff},
    {"iff", "IFF", true, wloadiff, wsaveiff, iff_decode, enc_iff},
};
const size_t zep_picture_format_count = sizeof zep_picture_formats / sizeof zep_picture_formats[0];

const zep_picture_format* zep_picture_format_ext(const char* ext) {
    for (size_t i = 0; i < zep_picture_format_count; i++) {
        const char* e = zep_picture_formats[i].ext;
        // Only the caller's letters are lowered, so table extensions must be lower-case. Both
        // strings must end together: "pc" and "pcxx" both miss "pcx".
        const char* d = ext;
        while (*e && *d && tolower(uint8_t(*d)) == *e) e++, d++;
        if (!*e && !*d) return &zep_picture_formats[i];
    }
    return nullptr;
}

const zep_picture_format* zep_picture_format_for(const char* name) {
    const char* slash = strrchr(name, '/');
    // Searching after the last slash keeps a dot in a directory name from counting: "a.b/pic"
    // gives null, "x.old.PCX" finds pcx.
    const char* dot = strrchr(slash ? slash + 1 : name, '.');
    return dot ? zep_picture_format_ext(dot + 1) : nullptr;
}
