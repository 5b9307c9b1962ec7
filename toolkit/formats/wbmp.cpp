// BMP picture files.
#include "toolkit/formats/wbmp.h"

#include <cstdio>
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
        case 16: n = 2 * w; break;
        case 24: n = 3 * w; break;
        case 32: n = 4 * w; break;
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

// The words for a compression the reader does not take.
static const char* compression_name(uint32_t c, uint32_t infosize) {
    static thread_local char number[16];
    if (infosize == 64 && c == 3) return "Huffman";
    if (infosize == 64 && c == 4) return "RLE24";
    if (c == 4) return "JPEG";
    if (c == 5) return "PNG";
    snprintf(number, sizeof number, "%u", unsigned(c));
    return number;
}

// One colour component of a 16- or 32-bit pixel, spread over 0..255
// whatever the width of its mask.
static uint32_t component(uint32_t pixel, uint32_t mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    const uint64_t top = mask >> shift, v = (pixel & mask) >> shift;
    return uint32_t((v * 255 + top / 2) / top);
}

// Pixels of 16 or 32 bits become grey levels by the rule rgb2vga uses for
// 24-bit ones, each component first taken to 8 bits through its mask.
static void masked2vga(uint8_t* pixels, const uint8_t* row, int32_t width, int32_t bits, const uint32_t* masks) {
    for (int32_t i = 0; i < width; i++) {
        const uint8_t* p = row + i * (bits / 8);
        uint32_t v = bits == 16 ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24;
        uint32_t r = component(v, masks[0]), g = component(v, masks[1]), b = component(v, masks[2]);
        pixels[i] = uint8_t(r * 30 / 100 + g * 59 / 100 + b * 11 / 100);
    }
}

// Run-length data of 8 (RLE8) or 4 (RLE4) bits per pixel, into a block of
// index 0.  Pixels that fall outside the picture are dropped; data that stops
// before the end-of-picture mark leaves the rest 0.
static void bmp_unpack_runs(byte_reader& r, block b, bool nibbles, bool topdown) {
    const int64_t w = b[0] | (b[1] << 8), h = b[2] | (b[3] << 8);
    uint8_t* px = wblockpixels(b);
    int64_t x = 0, y = 0;
    auto put = [&](uint8_t v) {
        if (x < w) px[size_t(topdown ? y : h - 1 - y) * size_t(w) + size_t(x)] = v;
        x++;
    };
    while (y < h && r.has(2)) {
        const uint8_t n = r.u8(), c = r.u8();
        if (n) {
            for (int k = 0; k < n; k++) put(nibbles ? (k & 1 ? c & 15 : c >> 4) : c);
        } else if (c == 0) {
            x = 0;
            y++;
        } else if (c == 1) {
            break;
        } else if (c == 2) {
            if (!r.has(2)) break;
            x += r.u8();
            y += r.u8();
        } else {
            // c pixels as they are, in bytes padded to an even count.
            size_t bytes = nibbles ? (size_t(c) + 1) / 2 : c;
            const size_t have = r.remaining() < bytes ? r.remaining() : bytes;
            const uint8_t* d = r.here();
            for (size_t k = 0; k < c && (nibbles ? k / 2 : k) < have; k++)
                put(nibbles ? (k & 1 ? d[k / 2] & 15 : d[k / 2] >> 4) : d[k]);
            r.skip(bytes + (bytes & 1) < r.remaining() ? bytes + (bytes & 1) : r.remaining());
        }
    }
}

block bmp_decode(const uint8_t* data, size_t size, uint8_t* palette, const char** why) {
    // Entry 1 is white in 6-bit components.
    memset(palette, 0, 3);
    memset(palette + 3, 63, 3);
    if (size < 18) return zep_refuse(why, "header too short");
    if (memcmp(data, "BM", 2) != 0) return zep_refuse(why, "bad signature (not a BMP file)");
    // The header as far as the file has it; the rest of the record reads 0.
    uint8_t head[BMP_HEADER_SIZE] = {};
    memcpy(head, data, size < sizeof head ? size : sizeof head);
    bmp_header_read(head, bmp);
    // The 12-byte header of the oldest files has 16-bit sides and no
    // compression field; its colour table has three bytes an entry.
    const bool core = bmp.infosize == 12;
    if (!core && bmp.infosize < 40) return zep_refusef(why, "unsupported header (%u bytes)", unsigned(bmp.infosize));
    if (size < 14 + size_t(core ? 12 : 40)) return zep_refuse(why, "header too short");
    if (core) {
        bmp.width = head[18] | head[19] << 8;
        bmp.height = head[20] | head[21] << 8;
        bmp.planes = uint16_t(head[22] | head[23] << 8);
        bmp.bitcount = uint16_t(head[24] | head[25] << 8);
        bmp.compression = bmp.imagesize = bmp.colorsused = bmp.colorsimportant = 0;
        bmp.xres = bmp.yres = 0;
    }
    const int32_t bits = bmp.bitcount;
    const uint32_t comp = bmp.compression;
    if (comp == 0 && bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return zep_refusef(why, "unsupported depth (%d bits)", bits);
    if (comp == 1 && bits != 8) return zep_refusef(why, "RLE8 with %d bits per pixel", bits);
    if (comp == 2 && bits != 4) return zep_refusef(why, "RLE4 with %d bits per pixel", bits);
    if (comp == 3 && bmp.infosize != 64 && bits != 16 && bits != 32)
        return zep_refusef(why, "bit fields with %d bits per pixel", bits);
    if (comp > 3 || (comp == 3 && bmp.infosize == 64))
        return zep_refusef(why, "unsupported compression (%s)", compression_name(comp, bmp.infosize));
    int64_t w = bmp.width;
    int64_t h = bmp.height;
    bool topdown = h < 0;
    if (topdown) h = -h;
    if (!zep_picture_size_ok(w, h)) return zep_refuse_size(why, w, h);

    // Bit-field masks follow the 40-byte header (or are its next fields);
    // without them 16-bit pixels are 5-5-5 and 32-bit ones 8-8-8.  Masks
    // announced but not there (the pixels start right after a 40-byte
    // header, as some writers do it) leave those.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (comp == 3 && (bmp.infosize >= 52 || bmp.dataoffset >= 66)) {
        byte_reader m(data, size);
        m.seek(54);
        for (uint32_t& k : masks) k = m.u32le();
        if (m.failed) return zep_refuse(why, "bit field masks cut short");
    }

    // The colour table follows the information header, whatever its size.
    size_t table = 14 + size_t(bmp.infosize);
    const size_t entry = core ? 3 : 4;
    if (bits >= 16) {
        for (int i = 0; i < 256; i++) memset(palette + 3 * i, i / 4, 3);
    } else {
        // A 1-bit picture without a table in front of its pixels keeps black and white.
        size_t entries = size_t(1) << bits;
        if (bits > 1 || table + 2 * entry <= bmp.dataoffset) {
            byte_reader t(data, size);
            t.seek(table);
            for (size_t i = 0; i < entries && t.has(entry); i++) {
                uint8_t bgrx[4];
                t.bytes(bgrx, entry);
                palette[3 * i + 0] = bgrx[2] / 4;
                palette[3 * i + 1] = bgrx[1] / 4;
                palette[3 * i + 2] = bgrx[0] / 4;
            }
        }
    }

    if (comp == 1 || comp == 2) {
        if (bmp.dataoffset > size) return zep_refuse(why, "pixel data cut short");
        block b = wallocblock(int16_t(w), int16_t(h));
        if (!b) return zep_refuse(why, "out of memory");
        byte_reader r(data, size);
        r.seek(bmp.dataoffset);
        bmp_unpack_runs(r, b, comp == 2, topdown);
        return b;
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
            default: masked2vga(dst, src, int32_t(w), bits, masks); break;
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
    out.reserve(out.size() + hd.filesize);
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
