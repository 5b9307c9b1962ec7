// PAK picture files.
#include "toolkit/formats/wpak.h"

#include <cstring>
#include <vector>

#include "toolkit/formats/libr.h"
#include "toolkit/formats/picture.h"
#include "toolkit/wscreen.h"

// Turns blocks into PAK files and back. A packet n v with n above 0 is n pixels of v; 0 v with v
// above 1 means v literal pixels follow; 0 1 ends the picture. pak_encode packs each row by
// itself, while pak_decode fills the block as one stretch of pixels and takes no notice of rows.
ZEP_MODULE_ID("wpak");

block pak_decode(const uint8_t* data, size_t size, const char** why) {
    byte_reader r(data, size);
    int16_t w = int16_t(r.u16le());
    int16_t h = int16_t(r.u16le());
    if (r.failed) return zep_refuse(why, "header too short");
    if (!zep_picture_size_ok(w, h)) return zep_refuse_size(why, w, h);
    block b = wallocblock(w, h);
    if (!b) return zep_refuse(why, "out of memory");
    uint8_t* px = wblockpixels(b);
    size_t total = size_t(w) * size_t(h), at = 0;
    // Packets that describe more pixels than the block holds are cut at its
    // end; a file that ends before the end packet leaves the rest 0.
    while (r.has(2)) {
        uint8_t n = r.u8();
        uint8_t v = r.u8();
        if (n >= 1) {
            // at never exceeds total, so total - at cannot wrap, and once the block is full k is
            // 0.
            size_t k = n < total - at ? n : total - at;
            memset(px + at, v, k);
            at += k;
        } else if (v == 1) {
            break;
        } else if (v >= 2) {
            size_t k = v < r.remaining() ? v : r.remaining();
            size_t put = k < total - at ? k : total - at;
            memcpy(px + at, r.here(), put);
            at += put;
            // The whole packet is passed, even pixels that found no room: of 10 with room for 3, 3
            // are copied and 10 skipped, so the next packet is read from its start.
            r.skip(k);
        }
    }
    return b;
}

block wloadpak(const char* name, const char** why) {
    std::vector<uint8_t> data;
    if (!zep_loadfile(name, data)) return zep_refuse(why, ZEP_WHY_UNREADABLE);
    return pak_decode(data.data(), data.size(), why);
}

// A row 5 5 5 7 8 becomes 3 5, then 0 2 7 8.
void pak_encode_row(byte_writer& out, const uint8_t* row, int32_t width) {
    int32_t p = 0;
    while (p < width) {
        if (p + 1 < width && row[p + 1] == row[p]) {
            int32_t n = 1;
            while (p + n < width && row[p + n] == row[p] && n < 255) n++;
            out.u8(uint8_t(n));
            out.u8(row[p]);
            p += n;
            continue;
        }
        // A literal sequence never takes in a pixel that starts a run.
        int32_t n = 1;
        while (n < 255) {
            int32_t next = p + n;
            if (next >= width || row[next] == row[next - 1]) break;
            if (next + 1 < width && row[next + 1] == row[next]) break;
            n++;
        }
        // A lone pixel goes out as a run of one, since 0 1 would end the picture.
        if (n == 1) {
            out.u8(1);
            out.u8(row[p]);
        } else {
            out.u8(0);
            out.u8(uint8_t(n));
            out.bytes(row + p, size_t(n));
        }
        p += n;
    }
}

void pak_encode(byte_writer& out, block b) {
    int32_t w = b[0] | (b[1] << 8);
    int32_t h = b[2] | (b[3] << 8);
    // The block's own first 4 bytes, width and height, serve as the file header.
    out.bytes(b, 4);
    for (int32_t y = 0; y < h; y++) pak_encode_row(out, wblockpixels(b) + size_t(y) * size_t(w), w);
    out.u8(0);
    out.u8(1);
}

int16_t wsavepak(const char* name, block b) {
    if (!b) return 1;
    byte_writer out;
    pak_encode(out, b);
    return zep_savefile(name, out.out.data(), out.size()) ? 0 : 1;
}
