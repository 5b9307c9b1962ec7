// The table of picture formats.
#include "toolkit/formats/wpictures.h"

#include <cctype>
#include <cstring>

#include "toolkit/formats/wblock.h"
#include "toolkit/formats/wbmp.h"
#include "toolkit/formats/wcel.h"
#include "toolkit/formats/wiff.h"
#include "toolkit/formats/wpak.h"
#include "toolkit/formats/wpcx.h"

ZEP_MODULE_ID("wpictures");

static block load_blk(const char* name, uint8_t*) { return wloadblock(name); }
static int16_t save_blk(const char* name, block b, const uint8_t*) { return wsaveblock(name, b); }
static block load_pak(const char* name, uint8_t*) { return wloadpak(name); }
static int16_t save_pak(const char* name, block b, const uint8_t*) { return wsavepak(name, b); }

const zep_picture_format zep_picture_formats[] = {
    {"blk", "BLK", false, load_blk, save_blk},
    {"pak", "PAK", false, load_pak, save_pak},
    {"pcx", "PCX", true, wloadpcx, wsavepcx},
    {"cel", "CEL", true, wloadcel, wsavecel},
    {"bmp", "BMP", true, wloadbmp, wsavebmp},
    {"lbm", "LBM", true, wloadiff, wsaveiff},
    {"iff", "IFF", true, wloadiff, wsaveiff},
};
const size_t zep_picture_format_count = sizeof zep_picture_formats / sizeof zep_picture_formats[0];

const zep_picture_format* zep_picture_format_for(const char* name) {
    const char* slash = strrchr(name, '/');
    const char* dot = strrchr(slash ? slash + 1 : name, '.');
    if (!dot) return nullptr;
    for (size_t i = 0; i < zep_picture_format_count; i++) {
        const char* e = zep_picture_formats[i].ext;
        const char* d = dot + 1;
        while (*e && *d && tolower(uint8_t(*d)) == *e) e++, d++;
        if (!*e && !*d) return &zep_picture_formats[i];
    }
    return nullptr;
}
