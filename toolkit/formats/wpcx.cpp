// PCX picture files.
#include "toolkit/formats/wpcx.h"

#include <cstring>
#include <vector>

#include "toolkit/formats/fields.h"
#include "toolkit/formats/libr.h"
#include "toolkit/formats/picture.h"
#include "toolkit/wscreen.h"

ZEP_MODULE_ID("wpcx");

const pcc_header pcx_template = {10, 5, 1, 8, 0, 0, 319, 199, 75, 75, {0}, 0x13, 1, 320, 0, {0}};
pcc_header pccHeader = pcx_template;

static const zep_field pcx_fields[] = {
    ZEP_INT(pcc_header, manufacturer, 0), ZEP_INT(pcc_header, version, 1),
    ZEP_INT(pcc_header, encoding, 2),     ZEP_INT(pcc_header, bitsperpixel, 3),
    ZEP_INT(pcc_header, xmin, 4),         ZEP_INT(pcc_header, ymin, 6),
    ZEP_INT(pcc_header, xmax, 8),         ZEP_INT(pcc_header, ymax, 10),
    ZEP_INT(pcc_header, hres, 12),        ZEP_INT(pcc_header, vres, 14),
    ZEP_RAW(pcc_header, palette16, 16),   ZEP_INT(pcc_header, reserved, 64),
    ZEP_INT(pcc_header, planes, 65),      ZEP_INT(pcc_header, bytesperline, 66),
    ZEP_INT(pcc_header, paletteinfo, 68), ZEP_RAW(pcc_header, filler, 70),
};

void pcx_header_read(const uint8_t* src, pcc_header& h) {
    zep_fields_read(pcx_fields, sizeof pcx_fields / sizeof pcx_fields[0], src, &h, false);
}

void pcx_header_write(const pcc_header& h, uint8_t* dst) {
    memset(dst, 0, PCX_HEADER_SIZE);
    zep_fields_write(pcx_fields, sizeof pcx_fields / sizeof pcx_fields[0], &h, dst, false);
}

void writepcxline(const uint8_t* pixels, byte_writer& file, int32_t length) {
    int32_t p = 0;
    while (p < length) {
        int32_t n = 0;
        // Eight neighbour pairs at a time while they all match, then one by one.
        while (n + 8 <= 63 && p + n + 9 <= length) {
            uint64_t a, b;
            memcpy(&a, pixels + p + n, 8);
            memcpy(&b, pixels + p + n + 1, 8);
            if (a != b) break;
            n += 8;
        }
        while (n < 63 && p + n + 1 < length && pixels[p + n] == pixels[p + n + 1]) n++;
        if (n >= 1) {
            // The pixel that ends the run goes out on its own next time round.
            file.u8(uint8_t(192 + n));
            file.u8(pixels[p]);
            p += n;
        } else {
            if (pixels[p] >= 192) file.u8(193);
            file.u8(pixels[p]);
            p++;
        }
    }
}

int32_t readpcxline(uint8_t* pixels, byte_reader& file, int32_t length) {
    int32_t got = 0;
    while (got < length && file.has(1)) {
        uint8_t c = file.u8();
        if ((c & 0xC0) != 0xC0) {
            pixels[got++] = c;
            continue;
        }
        if (!file.has(1)) break;
        uint8_t v = file.u8();
        // A count that reaches past the line's end is dropped, not carried over.
        int32_t n = c & 63;
        if (n > length - got) n = length - got;
        memset(pixels + got, v, size_t(n));
        got += n;
    }
    if (got < length) memset(pixels + got, 0, size_t(length - got));
    return got;
}

block pcx_decode(const uint8_t* data, size_t size, uint8_t* palette, const char** why) {
    if (size < PCX_HEADER_SIZE) return zep_refuse(why, "header too short");
    pcc_header h;
    pcx_header_read(data, h);
    // Only 8-bit single-plane pictures are read; others are refused, not misread.
    if (h.manufacturer != 10) return zep_refuse(why, "bad signature (not a PCX file)");
    if (h.bitsperpixel != 8 || h.planes > 1)
        return zep_refusef(why, "unsupported depth (%d-bit, %d plane%s)", h.bitsperpixel, h.planes, h.planes == 1 ? "" : "s");
    pccHeader = h;
    int32_t w = int32_t(h.xmax) - int32_t(h.xmin) + 1;
    int32_t ht = int32_t(h.ymax) - int32_t(h.ymin) + 1;
    if (!zep_picture_size_ok(w, ht)) return zep_refuse_size(why, w, ht);
    block b = wallocblock(int16_t(w), int16_t(ht));
    if (!b) return zep_refuse(why, "out of memory");

    // Lines are stored bytes-per-line long when that is more than the width
    // (writers pad odd widths); each line is cut to the width.
    int32_t linelen = h.bytesperline > w ? h.bytesperline : w;
    std::vector<uint8_t> line(static_cast<size_t>(linelen));
    byte_reader r(data, size);
    r.seek(PCX_HEADER_SIZE);
    uint8_t* px = wblockpixels(b);
    for (int32_t y = 0; y < ht && r.remaining(); y++) {
        readpcxline(line.data(), r, linelen);
        memcpy(px + size_t(y) * size_t(w), line.data(), size_t(w));
    }
    r.skip(1);  // the palette marker, whatever its value
    uint8_t pal[768];
    r.bytes(pal, sizeof pal);
    for (int i = 0; i < 768; i++) palette[i] = pal[i] / 4;
    return b;
}

block wloadpcx(const char* name, uint8_t* palette, const char** why) {
    std::vector<uint8_t> data;
    if (!zep_loadfile(name, data)) return zep_refuse(why, ZEP_WHY_UNREADABLE);
    return pcx_decode(data.data(), data.size(), palette, why);
}

void pcx_encode(byte_writer& out, block b, const uint8_t* palette) {
    uint16_t w = uint16_t(b[0] | (b[1] << 8));
    uint16_t h = uint16_t(b[2] | (b[3] << 8));
    pccHeader.xmin = 0;
    pccHeader.ymin = 0;
    pccHeader.xmax = uint16_t(w - 1);
    pccHeader.ymax = uint16_t(h - 1);
    pccHeader.bytesperline = w;
    uint8_t head[PCX_HEADER_SIZE];
    pcx_header_write(pccHeader, head);
    out.bytes(head, sizeof head);
    for (uint32_t y = 0; y < h; y++) writepcxline(wblockpixels(b) + size_t(y) * w, out, w);
    out.u8(12);
    for (int i = 0; i < 768; i++) out.u8(uint8_t(palette[i] * 4));
}

int16_t wsavepcx(const char* name, block b, const uint8_t* palette) {
    if (!b) return 1;
    byte_writer out;
    pcx_encode(out, b, palette);
    return zep_savefile(name, out.out.data(), out.size()) ? 0 : 1;
}
