// Shared limits of the picture and sprite readers, and how they say why
// they refused a file.
#pragma once
#include <cstdint>
#include "toolkit/zep5.h"
#include "toolkit/os/os.h"

// A reader that gives no picture says why in a few words through its why
// argument, when that is not null: "header too short", "bad signature",
// "unsupported depth (4 bits)".  The words are short enough for the
// editor's one-line message box.  zep_refuse takes a string literal;
// zep_refusef formats into a buffer of the calling thread's own, which its
// next formatted refusal reuses.  Both return null, so a refusal is one line:
//     if (size < 128) return zep_refuse(why, "header too short");
inline block zep_refuse(const char** why, const char* reason) {
    if (why) *why = reason;
    return nullptr;
}
block zep_refusef(const char** why, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The refusal of a picture whose sides lie outside 1..ZEP_MAX_PICTURE_SIDE.
block zep_refuse_size(const char** why, int64_t width, int64_t height);
// The reason given for a file (or library member) that cannot be read.
constexpr const char* ZEP_WHY_UNREADABLE = "cannot open or read the file";

// A picture's sides must lie within 1..ZEP_MAX_PICTURE_SIDE; anything else
// is refused before memory is taken for it.
inline bool zep_picture_size_ok(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= ZEP_MAX_PICTURE_SIDE && height <= ZEP_MAX_PICTURE_SIDE;
}

#include <cstdlib>
#include <cstring>
#include "toolkit/formats/bytes.h"

// A block whose pixels are left as they are, for a reader that has checked
// that the file covers every pixel (it then writes them all); the spare
// byte is 0.  Released with wfreeblock like any block.
inline block zep_alloc_covered_picture(int32_t width, int32_t height) {
    const size_t n = size_t(width) * size_t(height);
    block b = static_cast<block>(malloc(4 + n + 1));
    if (!b) return nullptr;
    os_prefer_huge_pages(b, 4 + n + 1);
    b[0] = uint8_t(width);
    b[1] = uint8_t(width >> 8);
    b[2] = uint8_t(height);
    b[3] = uint8_t(height >> 8);
    b[4 + n] = 0;
    return b;
}

// Copies up to n bytes into dst, which the caller has already cleared, and
// returns how many there were.  Unlike byte_reader::bytes it does not touch
// the part of dst the data does not reach, so a huge picture announced by a
// tiny file costs no more than the file.
inline size_t zep_copy_available(byte_reader& r, uint8_t* dst, size_t n) {
    size_t k = r.remaining() < n ? r.remaining() : n;
    if (k) memcpy(dst, r.here(), k);
    r.skip(k);
    if (k < n) r.failed = true;
    return k;
}
