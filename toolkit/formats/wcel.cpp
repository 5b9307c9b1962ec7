// CEL picture files.
#include "toolkit/formats/wcel.h"

#include <vector>

#include "toolkit/formats/libr.h"
#include "toolkit/formats/picture.h"
#include "toolkit/wscreen.h"

// Converts between CEL files and blocks. Loading pulls the whole file into memory and lets
// cel_decode turn it into a block and palette; saving has cel_encode build the whole file in
// memory before it is written out. Both keep to one layout: 32 header bytes, 768 palette bytes,
// then width times height pixels.
ZEP_MODULE_ID("wcel");

block cel_decode(const uint8_t* data, size_t size, uint8_t* palette, const char** why) {
    byte_reader r(data, size);
    if (size < 6) return zep_refuse(why, "header too short");
    if (r.u16le() != CEL_SIGNATURE) return zep_refuse(why, "bad signature (not a CEL file)");
    uint16_t w = r.u16le();
    uint16_t h = r.u16le();
    if (!zep_picture_size_ok(w, h)) return zep_refuse_size(why, w, h);
    block b = wallocblock(int16_t(w), int16_t(h));
    if (!b) return zep_refuse(why, "out of memory");
    // The signature and size took 6 bytes; 26 more reach the palette at byte 32.
    r.skip(26);
    // A file cut short reads as zeros; components above 63 are held at 63 so
    // the palette stays 6-bit.
    uint8_t pal[768];
    r.bytes(pal, sizeof pal);
    for (int i = 0; i < 768; i++) palette[i] = pal[i] > 63 ? 63 : pal[i];
    zep_copy_available(r, wblockpixels(b), size_t(w) * h);
    return b;
}

block wloadcel(const char* name, uint8_t* palette, const char** why) {
    std::vector<uint8_t> data;
    if (!zep_loadfile(name, data)) return zep_refuse(why, ZEP_WHY_UNREADABLE);
    return cel_decode(data.data(), data.size(), palette, why);
}

void cel_encode(byte_writer& out, block b, const uint8_t* palette) {
    // A block starts with its width and height, low byte first: bytes 64 and 1 give 320.
    uint16_t w = uint16_t(b[0] | (b[1] << 8));
    uint16_t h = uint16_t(b[2] | (b[3] << 8));
    out.u16le(CEL_SIGNATURE);
    out.u16le(w);
    out.u16le(h);
    out.u16le(0);
    out.u16le(0);
    out.u8(8);
    out.u8(0);
    out.u32le(uint32_t(w) * h);
    // These zeros bring the header to the 32 bytes cel_decode steps over: 6 + 4 + 2 + 4 + 16.
    out.fill(0, 16);
    out.bytes(palette, 768);
    out.bytes(wblockpixels(b), size_t(w) * h);
}

int16_t wsavecel(const char* name, block b, const uint8_t* palette) {
    if (!b) return 1;
    byte_writer out;
    cel_encode(out, b, palette);
    return zep_savefile(name, out.out.data(), out.size()) ? 0 : 1;
}
