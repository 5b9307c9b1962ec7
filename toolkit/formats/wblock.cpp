// BLK picture files.
#include "toolkit/formats/wblock.h"

#include <vector>

#include "toolkit/formats/libr.h"
#include "toolkit/formats/picture.h"
#include "toolkit/wscreen.h"

ZEP_MODULE_ID("wblock");

block blk_decode(const uint8_t* data, size_t size, const char** why) {
    byte_reader r(data, size);
    int16_t w = int16_t(r.u16le());
    int16_t h = int16_t(r.u16le());
    if (r.failed) return zep_refuse(why, "header too short");
    if (!zep_picture_size_ok(w, h)) return zep_refuse_size(why, w, h);
    size_t count = size_t(w) * size_t(h);
    // The allocation is the memory check: it fails before anything is read.
    block b = wallocblock(w, h);
    if (!b) return zep_refuse(why, "out of memory");
    // A file cut short leaves the missing pixels 0.
    zep_copy_available(r, wblockpixels(b), count);
    return b;
}

block blk_adopt(uint8_t* file, size_t size) {
    if (!file || size < 4) return nullptr;
    const int16_t w = int16_t(file[0] | (file[1] << 8)), h = int16_t(file[2] | (file[3] << 8));
    if (!zep_picture_size_ok(w, h) || size != 4 + size_t(w) * size_t(h)) return nullptr;
    return file;
}

block wloadblock(const char* name, const char** why) {
    std::vector<uint8_t> data;
    if (!zep_loadfile(name, data)) return zep_refuse(why, ZEP_WHY_UNREADABLE);
    return blk_decode(data.data(), data.size(), why);
}

void blk_encode(byte_writer& out, block b) {
    size_t w = size_t(b[0] | (b[1] << 8));
    size_t h = size_t(b[2] | (b[3] << 8));
    out.bytes(b, 4 + w * h);
}

int16_t wsaveblock(const char* name, block b) {
    if (!b) return 1;
    // The file holds exactly the bytes blk_encode gives: the block as it lies
    // in memory, so it is written straight from the block.
    const size_t w = size_t(b[0] | (b[1] << 8)), h = size_t(b[2] | (b[3] << 8));
    return zep_savefile(name, b, 4 + w * h) ? 0 : 1;
}
