// IFF picture files.
#include "toolkit/formats/wiff.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/formats/fields.h"
#include "toolkit/formats/libr.h"
#include "toolkit/formats/picture.h"
#include "toolkit/wscreen.h"

// Reads IFF pictures into blocks and writes blocks as compressed "PBM " files. iff_decode walks
// the chunks in file order: "BMHD" fills the global fi, "CMAP" the palette, and "BODY" ends the
// walk by handing the reader and fi to unpackiff, so a "CMAP" after the body has no effect.
// unpackiff fetches each stored row, through readline when packed and planes2bytes when planar,
// and puts it in the block. fi is shared by all loads, and a picture refused later leaves its
// values there. writeiff goes the other way, packing rows with writeline and patching the lengths
// afterwards.
ZEP_MODULE_ID("wiff");

iff_info fi;

// Each number is the field's byte offset in the chunk; reader and writer share the table.
static const zep_field bmhd_fields[] = {
    ZEP_INT(iff_bmhd, width, 0),        ZEP_INT(iff_bmhd, height, 2),
    ZEP_INT(iff_bmhd, x, 4),            ZEP_INT(iff_bmhd, y, 6),
    ZEP_INT(iff_bmhd, planes, 8),       ZEP_INT(iff_bmhd, masking, 9),
    ZEP_INT(iff_bmhd, compression, 10), ZEP_INT(iff_bmhd, pad, 11),
    ZEP_INT(iff_bmhd, transparent, 12), ZEP_INT(iff_bmhd, xaspect, 14),
    ZEP_INT(iff_bmhd, yaspect, 15),     ZEP_INT(iff_bmhd, pagewidth, 16),
    ZEP_INT(iff_bmhd, pageheight, 18),
};

void bmhd_read(const uint8_t* src, iff_bmhd& h) {
    zep_fields_read(bmhd_fields, sizeof bmhd_fields / sizeof bmhd_fields[0], src, &h, true);
}

void bmhd_write(const iff_bmhd& h, uint8_t* dst) {
    memset(dst, 0, IFF_BMHD_SIZE);
    zep_fields_write(bmhd_fields, sizeof bmhd_fields / sizeof bmhd_fields[0], &h, dst, true);
}

// Reverses the four bytes: 0x11223344 becomes 0x44332211.
uint32_t motr2intl(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

uint16_t motr2inti(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }

void fputlong(uint32_t v, byte_writer& file) { file.u32be(v); }
void fputword(uint16_t v, byte_writer& file) { file.u16be(v); }

void getline(uint8_t* row, block b, int16_t y) {
    size_t w = size_t(b[0] | (b[1] << 8));
    memcpy(row, wblockpixels(b) + size_t(y) * w, w);
}

void putiffline(block b, const uint8_t* row, int16_t y) {
    size_t w = size_t(b[0] | (b[1] << 8));
    memcpy(wblockpixels(b) + size_t(y) * w, row, w);
}

static bool is_id(const char* id, const char* want) { return memcmp(id, want, 4) == 0; }

// Control bytes 0 to 127 announce k + 1 literal bytes, 129 to 255 repeat the next byte 257 - k
// times, and 128 does nothing. got counts whole packets, even the part not stored: with length 10
// and 8 bytes done, control 253 stands for 4 bytes, stores 2 and makes the result 12, which lets
// unpackiff tell an overlong row from a short one.
int32_t readline(uint8_t* row, byte_reader& file, int32_t length) {
    int32_t got = 0;
    while (got < length && file.has(1)) {
        uint8_t k = file.u8();
        if (k < 128) {
            int32_t n = k + 1;
            int32_t put = n < length - got ? n : length - got;
            if (!file.bytes(row + got, size_t(put))) return got;
            file.skip(size_t(n - put));
            got += n;
        } else if (k > 128) {
            if (!file.has(1)) break;
            uint8_t v = file.u8();
            int32_t n = 257 - k;
            int32_t put = n < length - got ? n : length - got;
            memset(row + got, v, size_t(put));
            got += n;
        }
    }
    return got;
}

uint8_t* planes2bytes(const uint8_t* row, const iff_info& info) {
    uint8_t* px = static_cast<uint8_t*>(calloc(size_t(info.width), 1));
    if (!px) return nullptr;
    // Plane lines are padded to whole 16-bit words: 17 pixels take 4 bytes.
    size_t linelen = 2 * ((size_t(info.width) + 15) / 16);
    for (int16_t p = 0; p < info.planes; p++) {
        const uint8_t* line = row + size_t(p) * linelen;
        uint8_t bit = uint8_t(1u << p);
        // The leftmost pixel is the top bit: pixel 10 is bit 0x20 of byte 1. Plane p supplies bit
        // p of the index, so more than 8 planes would not fit.
        for (int32_t x = 0; x < info.width; x++)
            if (line[x / 8] & (0x80 >> (x % 8))) px[x] |= bit;
    }
    return px;
}

block unpackiff(byte_reader& file, iff_info& info, uint8_t* palette, const char** why) {
    (void)palette;
    block b = wallocblock(info.width, info.height);
    if (!b) return zep_refuse(why, "out of memory");
    // A "PBM " picture with fewer than 8 planes is read as bit planes too.
    bool planar = is_id(info.type, "ILBM") || info.planes < 8;
    // planes2bytes reads every plane line; a "PBM " row of fewer bytes is
    // padded with zeros so it never reads past the buffer.
    size_t linelen = 2 * ((size_t(info.width) + 15) / 16);
    size_t bufsize = size_t(info.rowlen);
    // A "PBM " row one pixel wide with 4 planes stores 1 byte, but planes2bytes reads 4 lines of
    // 2, so 8 are needed.
    if (planar && linelen * size_t(info.planes) > bufsize) bufsize = linelen * size_t(info.planes);
    std::vector<uint8_t> row(bufsize, 0);
    for (int32_t y = 0; y < info.height; y++) {
        int32_t got;
        if (info.compression) {
            got = readline(row.data(), file, info.rowlen);
        } else {
            // -1 sends a missing uncompressed row down the same "cut short" path as a short packed
            // one.
            got = file.has(size_t(info.rowlen)) ? info.rowlen : -1;
            if (got > 0) file.bytes(row.data(), size_t(info.rowlen));
        }
        if (got != info.rowlen) {
            wfreeblock(b);
            if (got < info.rowlen) return zep_refusef(why, "BODY cut short at row %d", int(y));
            return zep_refusef(why, "BODY row %d too long", int(y));
        }
        if (planar) {
            uint8_t* px = planes2bytes(row.data(), info);
            if (!px) {
                wfreeblock(b);
                return zep_refuse(why, "out of memory");
            }
            putiffline(b, px, int16_t(y));
            free(px);
        } else {
            putiffline(b, row.data(), int16_t(y));
        }
    }
    return b;
}

block iff_decode(const uint8_t* data, size_t size, uint8_t* palette, const char** why) {
    byte_reader r(data, size);
    char id[4];
    if (size < 12) return zep_refuse(why, "header too short");
    r.bytes(id, 4);
    if (!is_id(id, "FORM") && !is_id(id, "LIST") && !is_id(id, "CAT "))
        return zep_refuse(why, "bad signature (not an IFF file)");
    // The form's length is read past, not used; the size of the data bounds the walk.
    r.u32be();
    r.bytes(fi.type, 4);
    bool have_bmhd = false;
    while (r.has(8)) {
        r.bytes(id, 4);
        uint32_t len = r.u32be();
        // The next chunk is found from here, not from where a branch stopped reading, so a branch
        // may leave part of its chunk unread.
        size_t start = r.pos;
        if (is_id(id, "BMHD")) {
            if (len < IFF_BMHD_SIZE || !r.has(IFF_BMHD_SIZE)) return zep_refuse(why, "BMHD chunk too short");
            iff_bmhd h;
            bmhd_read(r.here(), h);
            if (!zep_picture_size_ok(h.width, h.height)) return zep_refuse_size(why, h.width, h.height);
            if (h.planes < 1 || h.planes > 8) return zep_refusef(why, "unsupported depth (%d planes)", h.planes);
            fi.width = int16_t(h.width);
            fi.height = int16_t(h.height);
            fi.planes = h.planes;
            fi.compression = h.compression;
            fi.masking = h.masking;
            // A mask plane, when present, follows the picture planes of each
            // row and is passed over.
            int32_t lines = h.planes + (h.masking == 1 ? 1 : 0);
            // An "ILBM" picture 320 wide with 5 planes and a mask stores 2 * 20 * 6 = 240 bytes a
            // row; other forms count one byte a pixel.
            fi.rowlen = is_id(fi.type, "ILBM") ? int16_t(2 * ((h.width + 15) / 16) * lines) : int16_t(h.width);
            have_bmhd = true;
        } else if (is_id(id, "CMAP")) {
            size_t n = len < 768 ? len : 768;
            if (!r.has(n)) return zep_refuse(why, "CMAP chunk cut short");
            r.bytes(palette, n);
            for (int i = 0; i < 768; i++) palette[i] /= 4;
        } else if (is_id(id, "BODY")) {
            // The dimensions come from this picture's own header or not at all.
            if (!have_bmhd) return zep_refuse(why, "BODY before BMHD");
            return unpackiff(r, fi, palette, why);
        }
        // The pad byte of an odd-length chunk is passed over.
        size_t padded = size_t(len) + (len & 1);
        // start never passes size, so this subtraction cannot wrap, however large the stored
        // length.
        if (padded > size - start) {
            char name[5] = {0};
            for (int k = 0; k < 4; k++) name[k] = id[k] >= 32 && id[k] < 127 ? id[k] : '?';
            return zep_refusef(why, "%s chunk cut short", name);
        }
        r.seek(start + padded);
    }
    return zep_refuse(why, have_bmhd ? "no BODY chunk" : "no BMHD chunk");
}

block wloadiff(const char* name, uint8_t* palette, const char** why) {
    std::vector<uint8_t> data;
    if (!zep_loadfile(name, data)) return zep_refuse(why, ZEP_WHY_UNREADABLE);
    return iff_decode(data.data(), data.size(), palette, why);
}

void writeline(byte_writer& file, const uint8_t* row, int32_t length) {
    size_t before = file.size();
    size_t split = 0;          // where the last literal packet of two or more bytes starts
    int32_t split_count = 0;   // and how many bytes it holds
    int32_t p = 0, lit = 0;    // lit literal bytes pending, ending before p
    // Writes the pending literals, which end just before p, so it must run before p moves on.
    auto flush = [&]() {
        if (!lit) return;
        if (lit >= 2) split = file.size(), split_count = lit;
        file.u8(uint8_t(lit - 1));
        file.bytes(row + p - lit, size_t(lit));
        lit = 0;
    };
    while (p < length) {
        int32_t n = 0;
        while (n < 127 && p + n + 1 < length && row[p + n] == row[p + n + 1]) n++;
        if (n >= 1) {
            flush();
            // n counts equal neighbours, so the run is n + 1 pixels: 2 pixels give control 255,
            // the longest run of 128 gives 129.
            file.u8(uint8_t(256 - n));
            file.u8(row[p]);
            p += n + 1;
        } else {
            if (lit == 127) flush();
            lit++;
            p++;
        }
    }
    flush();
    // Every packed row has an even length.  Runs take two bytes, so an odd
    // row holds a literal packet of an even count, two or more: the last
    // literal packet of two or more bytes gives its last byte a packet of its
    // own, one byte longer, the same pixels.  (The
    // no-op control byte 128 would do the same for our reader, but some
    // readers take it for a run and lose the rest of the picture.)
    if ((file.size() - before) & 1) {
        // Pixels 1 2 were packed as 1 1 2; the control byte drops to 0 and a new 0 goes in before
        // the last pixel, giving 0 1 0 2.
        file.out[split] = uint8_t(split_count - 2);
        file.out.insert(file.out.begin() + long(split + size_t(split_count)), uint8_t(0));
    }
}

static void put_id(byte_writer& file, const char* id) { file.bytes(id, 4); }

static void patch_be32(byte_writer& file, size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) file.out[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
}

int16_t writeiff(byte_writer& file, int16_t width, int16_t height, block b, const uint8_t* palette) {
    size_t form = file.size();
    put_id(file, "FORM");
    fputlong(0, file);
    put_id(file, "PBM ");
    std::vector<uint8_t> row;
    // wsaveiff passes the width as int16_t, so 40000 arrives as -25536; the cast turns it back.
    row.resize(size_t(uint16_t(width)));

    iff_bmhd h = {};
    h.width = uint16_t(width);
    h.height = uint16_t(height);
    h.planes = 8;
    h.compression = 1;
    h.pagewidth = width;
    h.pageheight = height;
    uint8_t head[IFF_BMHD_SIZE];
    bmhd_write(h, head);
    put_id(file, "BMHD");
    fputlong(IFF_BMHD_SIZE, file);
    file.bytes(head, sizeof head);

    put_id(file, "CMAP");
    fputlong(768, file);
    // The 6-bit components are stored times 4, 63 as 252, and iff_decode divides them back.
    for (int i = 0; i < 768; i++) file.u8(uint8_t(palette[i] * 4));

    put_id(file, "BODY");
    size_t bodylen = file.size();
    // The length is unknown until the rows are packed; 0 holds its place until patch_be32 fills it
    // in.
    fputlong(0, file);
    size_t body = file.size();
    for (int32_t y = 0; y < uint16_t(height); y++) {
        getline(row.data(), b, int16_t(y));
        writeline(file, row.data(), uint16_t(width));
    }
    size_t bodybytes = file.size() - body;
    if ((file.size() - form) & 1) file.u8(0);
    patch_be32(file, bodylen, uint32_t(bodybytes));
    // The form's length leaves out its own id and length field, 8 bytes, but takes in a final pad
    // byte, which the "BODY" length does not.
    patch_be32(file, form + 4, uint32_t(file.size() - form - 8));
    return 0;
}

int16_t wsaveiff(const char* name, block b, const uint8_t* palette) {
    if (!b) return 1;
    byte_writer out;
    if (writeiff(out, int16_t(b[0] | (b[1] << 8)), int16_t(b[2] | (b[3] << 8)), b, palette) != 0) return 1;
    return zep_savefile(name, out.out.data(), out.size()) ? 0 : 1;
}
