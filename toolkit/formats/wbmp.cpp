// BMP picture files.
#include "toolkit/formats/wbmp.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/formats/fields.h"
#include "toolkit/formats/libr.h"
#include "toolkit/formats/picture.h"
#include "toolkit/wscreen.h"

ZEP_MODULE_ID("wbmp");

bmp_header bmp;
const uint8_t masktable[8] = {128, 64, 32, 16, 8, 4, 2, 1};

static const zep_field bmp_fields[] = {
    ZEP_RAW(bmp_header, signature, 0),    ZEP_INT(bmp_header, filesize, 2),
    ZEP_INT(bmp_header, reserved, 6),     ZEP_INT(bmp_header, dataoffset, 10),
    ZEP_INT(bmp_header, infosize, 14),    ZEP_INT(bmp_header, width, 18),
    ZEP_INT(bmp_header, height, 22),      ZEP_INT(bmp_header, planes, 26),
    ZEP_INT(bmp_header, bitcount, 28),    ZEP_INT(bmp_header, compression, 30),
    ZEP_INT(bmp_header, imagesize, 34),   ZEP_INT(bmp_header, xres, 38),
    ZEP_INT(bmp_header, yres, 42),        ZEP_INT(bmp_header, colorsused, 46),
    ZEP_INT(bmp_header, colorsimportant, 50),
};

void bmp_header_read(const uint8_t* src, bmp_header& h) {
    zep_fields_read(bmp_fields, sizeof bmp_fields / sizeof bmp_fields[0], src, &h, false);
}

void bmp_header_write(const bmp_header& h, uint8_t* dst) {
    memset(dst, 0, BMP_HEADER_SIZE);
    zep_fields_write(bmp_fields, sizeof bmp_fields / sizeof bmp_fields[0], &h, dst, false);
}

size_t bmp_rowlength(int32_t width, int32_t bits) {
    size_t w = size_t(width), n;
    switch (bits) {
        case 1: n = (w + 7) / 8; break;
        case 4: n = (w + 7) / 8 * 4; break;
        case 8: n = w; break;
        case 24: n = 3 * w; break;
        default: return 0;
    }
    return (n + 3) & ~size_t(3);
}

void mono2vga(uint8_t* pixels, const uint8_t* row, int32_t width) {
    for (int32_t i = 0; i < width; i++) pixels[i] = (row[i / 8] & masktable[i % 8]) ? 1 : 0;
}

void ega2vga(uint8_t* pixels, const uint8_t* row, int32_t width) {
    for (int32_t i = 0; i < width; i++) pixels[i] = (i % 2) ? row[i / 2] & 15 : row[i / 2] >> 4;
}

void rgb2vga(uint8_t* pixels, const uint8_t* row, int32_t width) {
    for (int32_t i = 0; i < width; i++) {
        const uint8_t* p = row + 3 * i;
        pixels[i] = uint8_t(p[2] * 30 / 100 + p[1] * 59 / 100 + p[0] * 11 / 100);
    }
}

void storeline(block b, const uint8_t* row, int16_t y) {
    size_t w = size_t(b[0] | (b[1] << 8));
    memcpy(wblockpixels(b) + size_t(y) * w, row, w);
}

block bmp_decode(const uint8_t* data, size_t size, uint8_t* palette, const char** why) {
    // Entry 1 is white in 6-bit components.
    memset(palette, 0, 3);
    memset(palette + 3, 63, 3);
    if (size < BMP_HEADER_SIZE) return zep_refuse(why, "header too short");
    bmp_header_read(data, bmp);
    if (memcmp(bmp.signature, "BM", 2) != 0) return zep_refuse(why, "bad signature (not a BMP file)");
    if (bmp.compression != 0) return zep_refusef(why, "unsupported compression (%u)", unsigned(bmp.compression));
    // Smaller (older) information headers have another layout: refused, not misread.
    if (bmp.infosize < 40) return zep_refusef(why, "unsupported header (%u bytes)", unsigned(bmp.infosize));
    int32_t bits = bmp.bitcount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return zep_refusef(why, "unsupported depth (%d bits)", bits);
    int64_t w = bmp.width;
    int64_t h = bmp.height;
    bool topdown = h < 0;
    if (topdown) h = -h;
    if (!zep_picture_size_ok(w, h)) return zep_refuse_size(why, w, h);

    // The colour table follows the information header, whatever its size.
    size_t table = 14 + size_t(bmp.infosize);
    if (bits == 24) {
        for (int i = 0; i < 256; i++) memset(palette + 3 * i, i / 4, 3);
    } else {
        // A 1-bit picture without a table in front of its pixels keeps black and white.
        size_t entries = size_t(1) << bits;
        if (bits > 1 || table + 8 <= bmp.dataoffset) {
            byte_reader t(data, size);
            t.seek(table);
            for (size_t i = 0; i < entries && t.has(4); i++) {
                uint8_t bgrx[4];
                t.bytes(bgrx, 4);
                palette[3 * i + 0] = bgrx[2] / 4;
                palette[3 * i + 1] = bgrx[1] / 4;
                palette[3 * i + 2] = bgrx[0] / 4;
            }
        }
    }

    size_t rowlen = bmp_rowlength(int32_t(w), bits);
    size_t need = rowlen * size_t(h);
    if (bmp.dataoffset > size || size - bmp.dataoffset < need) return zep_refuse(why, "pixel data cut short");
    // The file holds every row, so every pixel is written below.
    block b = zep_alloc_covered_picture(int32_t(w), int32_t(h));
    if (!b) return zep_refuse(why, "out of memory");
    const uint8_t* rows = data + bmp.dataoffset;
    std::vector<uint8_t> line(static_cast<size_t>(w));
    for (int64_t r = 0; r < h; r++) {
        const uint8_t* src = rows + size_t(r) * rowlen;
        uint8_t* dst = line.data();
        switch (bits) {
            case 1: mono2vga(dst, src, int32_t(w)); break;
            case 4: ega2vga(dst, src, int32_t(w)); break;
            case 8: dst = const_cast<uint8_t*>(src); break;
            case 24: rgb2vga(dst, src, int32_t(w)); break;
        }
        // Rows are stored from the bottom up unless the height is negative.
        storeline(b, dst, int16_t(topdown ? r : h - 1 - r));
    }
    return b;
}

block wloadbmp(const char* name, uint8_t* palette, const char** why) {
    memset(palette, 0, 3);
    memset(palette + 3, 63, 3);
    std::vector<uint8_t> data;
    if (!zep_loadfile(name, data)) return zep_refuse(why, ZEP_WHY_UNREADABLE);
    return bmp_decode(data.data(), data.size(), palette, why);
}

void bmp_encode(byte_writer& out, block b, const uint8_t* palette) {
    int32_t w = b[0] | (b[1] << 8);
    int32_t h = b[2] | (b[3] << 8);
    size_t rowlen = bmp_rowlength(w, 8);
    bmp_header hd = {};
    memcpy(hd.signature, "BM", 2);
    hd.filesize = uint32_t(1078 + rowlen * size_t(h));
    hd.dataoffset = 1078;
    hd.infosize = 40;
    hd.width = w;
    hd.height = h;
    hd.planes = 1;
    hd.bitcount = 8;
    hd.imagesize = uint32_t(w) * uint32_t(h);
    uint8_t head[BMP_HEADER_SIZE];
    bmp_header_write(hd, head);
    // The whole file is one allocation, not a chain of growing ones.
    out.out.reserve(out.size() + hd.filesize);
    out.bytes(head, sizeof head);
    uint8_t table[1024];
    for (int i = 0; i < 256; i++) {
        table[4 * i + 0] = uint8_t(palette[3 * i + 2] * 4);
        table[4 * i + 1] = uint8_t(palette[3 * i + 1] * 4);
        table[4 * i + 2] = uint8_t(palette[3 * i + 0] * 4);
        table[4 * i + 3] = 0;
    }
    out.bytes(table, sizeof table);
    for (int32_t y = h - 1; y >= 0; y--) {
        out.bytes(wblockpixels(b) + size_t(y) * size_t(w), size_t(w));
        out.fill(0, rowlen - size_t(w));
    }
}

int16_t wsavebmp(const char* name, block b, const uint8_t* palette) {
    if (!b) return 1;
    byte_writer out;
    bmp_encode(out, b, palette);
    return zep_savefile(name, out.out.data(), out.size()) ? 0 : 1;
}
