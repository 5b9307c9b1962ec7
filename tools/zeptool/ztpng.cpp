// PNG reading and writing in memory.  The chunks are read and written here;
// the image data goes through libdeflate in one call each way, which needs
// the whole stream at once: the reader knows the exact size of the
// unpacked rows from the header and refuses, before taking that memory, a
// stream too short to unpack into it.  Nothing is kept between calls.
#include "tools/zeptool/ztpng.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>

#include "toolkit/formats/picture.h"
#include "tools/zeptool/ztfiles.h"

namespace {

constexpr uint8_t SIGNATURE[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

enum : int { GREY = 0, RGB = 2, PALETTE = 3, GREY_ALPHA = 4, RGBA = 6 };

// Truecolour pictures take four bytes a pixel; their size is bounded
// lower than an indexed picture's.
constexpr uint64_t TRUECOLOUR_MAX_PIXELS = uint64_t(1) << 26;
// The most one byte of a deflate stream can unpack into (a length-258 match
// costs at least two bits), with room for the stream's header and trailer.
constexpr uint64_t DEFLATE_MAX_RATIO = 1032;
// Level 4 with rows filtered by the rule below: files 0.3-15 % smaller than
// zlib's default level (unfiltered) on pixel art, noise and sparse noise
// at 320x200 and 4096x4096, and three to four times as fast; levels 5 and
// 6 gain at most 1 % more for a quarter more time.  Small flat pictures
// (pixel art) take level 8, whose deeper search finds the long matches of
// their flat areas: at lower levels they come out 4-7 % larger than zlib's.
constexpr int COMPRESSION_LEVEL = 4, FLAT_LEVEL = 8;
// Flat: at most one pixel in FLAT_CHANGES differs from its left neighbour.
// Small: FLAT_MAX_PIXELS at most (a level 8 pass of that many flat pixels
// takes a few milliseconds).
constexpr uint64_t FLAT_CHANGES = 8, FLAT_MAX_PIXELS = uint64_t(1) << 18;

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

uint32_t chunk_crc(const uint8_t* type_and_data, size_t n) {
    return uint32_t(libdeflate_crc32(0, type_and_data, n));
}

// Appends one chunk: length, type, data, CRC over type and data.
void put_chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t n) {
    const size_t at = out.size();
    out.resize(at + 12 + n);
    put32(&out[at], uint32_t(n));
    memcpy(&out[at + 4], type, 4);
    if (n) memcpy(&out[at + 8], data, n);
    put32(&out[at + 8 + n], chunk_crc(&out[at + 4], 4 + n));
}

struct deleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

int channels_of(int type) {
    switch (type) {
        case GREY: return 1;
        case RGB: return 3;
        case PALETTE: return 1;
        case GREY_ALPHA: return 2;
        case RGBA: return 4;
        default: return 0;
    }
}

bool depth_allowed(int type, int depth) {
    switch (type) {
        case GREY: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case PALETTE: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case RGB:
        case GREY_ALPHA:
        case RGBA: return depth == 8 || depth == 16;
        default: return false;
    }
}

// The seven passes of an interlaced picture: first column and row, steps.
struct pass_grid {
    int x0, y0, dx, dy;
};
constexpr pass_grid ADAM7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr pass_grid WHOLE = {0, 0, 1, 1};

uint32_t pass_side(uint32_t side, int start, int step) {
    return side > uint32_t(start) ? (side - uint32_t(start) + uint32_t(step) - 1) / uint32_t(step) : 0;
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes one row's filter in place; prev is the row above, unfiltered
// (zeros for a pass's first row).
bool unfilter(uint8_t filter, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
    switch (filter) {
        case 0: return true;
        case 1:
            for (size_t i = bpp; i < n; i++) row[i] = uint8_t(row[i] + row[i - bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < n; i++) row[i] = uint8_t(row[i] + prev[i]);
            return true;
        case 3:
            for (size_t i = 0; i < bpp && i < n; i++) row[i] = uint8_t(row[i] + (prev[i] >> 1));
            for (size_t i = bpp; i < n; i++) row[i] = uint8_t(row[i] + ((row[i - bpp] + prev[i]) >> 1));
            return true;
        case 4:
            for (size_t i = 0; i < bpp && i < n; i++) row[i] = uint8_t(row[i] + prev[i]);
            for (size_t i = bpp; i < n; i++) row[i] = uint8_t(row[i] + paeth(row[i - bpp], prev[i], prev[i - bpp]));
            return true;
        default: return false;
    }
}

// Undoes one row's filter of one byte a pixel from src into dst, where dst
// may lie before src in the same buffer (each src byte is read before dst
// reaches it); prev is the row above, unfiltered, or null for the first row.
bool unfilter_to(uint8_t filter, uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t n) {
    if (!prev && (filter == 2 || filter == 4)) filter = filter == 2 ? 0 : 1;  // the row above is zeros
    switch (filter) {
        case 0: memmove(dst, src, n); return true;
        case 1: {
            uint8_t left = 0;
            for (size_t i = 0; i < n; i++) dst[i] = left = uint8_t(src[i] + left);
            return true;
        }
        case 2:
            for (size_t i = 0; i < n; i++) dst[i] = uint8_t(src[i] + prev[i]);
            return true;
        case 3: {
            uint8_t left = 0;
            for (size_t i = 0; i < n; i++) dst[i] = left = uint8_t(src[i] + ((left + (prev ? prev[i] : 0)) >> 1));
            return true;
        }
        case 4: {
            uint8_t left = 0, upleft = 0;
            for (size_t i = 0; i < n; i++) {
                dst[i] = left = uint8_t(src[i] + paeth(left, prev[i], upleft));
                upleft = prev[i];
            }
            return true;
        }
        default: return false;
    }
}

struct png_header {
    uint32_t width = 0, height = 0;
    int depth = 0, type = 0;
    bool interlaced = false;
    size_t bits() const { return size_t(depth) * size_t(channels_of(type)); }
    size_t row_bytes(uint32_t w) const { return (size_t(w) * bits() + 7) / 8; }
};

// The transparent colour of a greyscale or RGB picture (tRNS), each sample
// cut to the picture's depth.
struct key_colour {
    bool present = false;
    uint32_t sample[3] = {};
};

// Sample x of a row of samples of 1, 2, 4, 8 or 16 bits.
uint32_t sample_at(const uint8_t* row, size_t x, int depth) {
    switch (depth) {
        case 8: return row[x];
        case 16: return be16(row + 2 * x);
        default: {
            const size_t bit = x * size_t(depth);
            return uint32_t(row[bit >> 3] >> (8 - depth - int(bit & 7))) & ((1u << depth) - 1);
        }
    }
}

// The row's pixels into the picture, at the pass's places.
void place_row(const png_header& h, const key_colour& key, const uint8_t* row, uint32_t count, const pass_grid& g,
               uint32_t y, zt_png_image& img) {
    const size_t w = h.width;
    if (h.type == PALETTE) {
        uint8_t* dst = img.pixels.data() + y * w + size_t(g.x0);
        if (h.depth == 8 && g.dx == 1) {
            memcpy(dst, row, count);
            return;
        }
        for (uint32_t x = 0; x < count; x++) dst[size_t(x) * size_t(g.dx)] = uint8_t(sample_at(row, x, h.depth));
        return;
    }
    uint8_t* dst = img.rgba.data() + (y * w + size_t(g.x0)) * 4;
    const size_t step = size_t(g.dx) * 4;
    if (h.type == RGBA && h.depth == 8 && g.dx == 1) {
        memcpy(dst, row, size_t(count) * 4);
        return;
    }
    const int ch = channels_of(h.type);
    const int max = (1 << (h.depth < 8 ? h.depth : 8)) - 1;
    for (uint32_t x = 0; x < count; x++, dst += step) {
        uint32_t s[4] = {};
        for (int c = 0; c < ch; c++) s[c] = sample_at(row, size_t(x) * size_t(ch) + size_t(c), h.depth);
        // 16-bit samples keep their high byte; 1, 2 and 4 bits widen to 0..255.
        auto to8 = [&](uint32_t v) {
            return uint8_t(h.depth == 16 ? v >> 8 : h.depth == 8 ? v : v * 255 / uint32_t(max));
        };
        switch (h.type) {
            case GREY:
            case GREY_ALPHA:
                dst[0] = dst[1] = dst[2] = to8(s[0]);
                dst[3] = h.type == GREY_ALPHA ? to8(s[1]) : key.present && s[0] == key.sample[0] ? 0 : 255;
                break;
            default:
                dst[0] = to8(s[0]);
                dst[1] = to8(s[1]);
                dst[2] = to8(s[2]);
                dst[3] = h.type == RGBA ? to8(s[3])
                         : key.present && s[0] == key.sample[0] && s[1] == key.sample[1] && s[2] == key.sample[2]
                             ? 0
                             : 255;
        }
    }
}

// Undoes the filters of the unpacked rows, pass after pass, and puts their
// pixels in the picture (any type, depth and interlacing).
bool place_passes(const png_header& h, const key_colour& key, uint8_t* raw, zt_png_image& img) {
    const pass_grid* grids = h.interlaced ? ADAM7 : &WHOLE;
    const int passes = h.interlaced ? 7 : 1;
    const size_t bpp = (h.bits() + 7) / 8;
    img.pixels.clear();
    if (img.indexed) img.pixels.assign(size_t(h.width) * h.height, 0);
    else img.rgba.assign(size_t(h.width) * h.height * 4, 0);
    std::vector<uint8_t> zeros(h.row_bytes(h.width), 0);
    uint8_t* row = raw;
    for (int p = 0; p < passes; p++) {
        const pass_grid& g = grids[p];
        const uint32_t pw = pass_side(h.width, g.x0, g.dx), ph = pass_side(h.height, g.y0, g.dy);
        if (!pw || !ph) continue;
        const size_t n = h.row_bytes(pw);
        const uint8_t* prev = zeros.data();
        for (uint32_t y = 0; y < ph; y++, row += 1 + n) {
            if (!unfilter(row[0], row + 1, prev, n, bpp)) return false;
            place_row(h, key, row + 1, pw, g, uint32_t(g.y0) + y * uint32_t(g.dy), img);
            prev = row + 1;
        }
    }
    return true;
}

bool fail(std::string& err, const char* why) {
    err = why;
    return false;
}

}  // namespace

const char* zt_png_type_name(int t) {
    switch (t) {
        case GREY: return "greyscale";
        case GREY_ALPHA: return "greyscale with alpha";
        case RGB: return "RGB";
        case RGBA: return "RGBA";
        case PALETTE: return "palettised";
        default: return "unknown colour type";
    }
}

bool zt_png_signature(const uint8_t* data, size_t size) { return size >= 8 && memcmp(data, SIGNATURE, 8) == 0; }

bool zt_png_decode(const uint8_t* data, size_t size, zt_png_image& img, std::string& err) {
    if (!zt_png_signature(data, size)) return fail(err, "not a PNG file");
    png_header h;
    key_colour key;
    bool have_header = false, have_palette = false, ended = false;
    int entries = 0;
    uint8_t pal8[768] = {};
    // The image data: one chunk's bytes where the file has one, else the
    // chunks joined.
    const uint8_t* idat = nullptr;
    size_t idat_size = 0;
    std::vector<uint8_t> joined;
    int idat_state = 0;  // 0 none yet, 1 in the run of chunks, 2 after it

    for (size_t at = 8; !ended;) {
        if (size - at < 12) return fail(err, "the file ends early");
        const uint32_t len = be32(data + at);
        const uint8_t* type = data + at + 4;
        if (len > 0x7FFFFFFFu || size - at - 12 < len) return fail(err, "the file ends early");
        for (int i = 0; i < 4; i++)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return fail(err, "damaged chunk name");
        const uint8_t* body = data + at + 8;
        const bool critical = !(type[0] & 0x20);
        at += 12 + size_t(len);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION  // the fuzzer gets past the CRCs
        if (chunk_crc(type, 4 + size_t(len)) != be32(body + len)) {
            if (critical) return fail(err, "damaged chunk (CRC error)");
            continue;  // a damaged note is dropped
        }
#endif
        if (!have_header && memcmp(type, "IHDR", 4)) return fail(err, "no header chunk first");
        if (idat_state == 1 && memcmp(type, "IDAT", 4)) idat_state = 2;
        if (!memcmp(type, "IHDR", 4)) {
            if (have_header) return fail(err, "two header chunks");
            if (len != 13) return fail(err, "bad header chunk");
            h.width = be32(body);
            h.height = be32(body + 4);
            h.depth = body[8];
            h.type = body[9];
            if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFFu || h.height > 0x7FFFFFFFu)
                return fail(err, "bad picture size");
            if (!depth_allowed(h.type, h.depth)) return fail(err, "bad colour type or depth");
            if (body[10] != 0 || body[11] != 0 || body[12] > 1) return fail(err, "unknown compression, filter or interlace method");
            h.interlaced = body[12] == 1;
            if (!zep_picture_size_ok(int64_t(h.width), int64_t(h.height))) return fail(err, "picture too large");
            if (h.type != PALETTE && uint64_t(h.width) * h.height > TRUECOLOUR_MAX_PIXELS)
                return fail(err, "picture too large for a truecolour picture");
            have_header = true;
        } else if (!memcmp(type, "PLTE", 4)) {
            if (idat_state) return fail(err, "palette after the image data");
            if (have_palette) return fail(err, "two palettes");
            if (len % 3 || len == 0) return fail(err, "bad palette length");
            if (len > 768) {
                if (h.type == PALETTE) return fail(err, "more than 256 colours");
                continue;  // a truecolour picture's suggested palette is not used
            }
            if (h.type == GREY || h.type == GREY_ALPHA) continue;  // meaningless there, and not used
            have_palette = true;
            entries = int(len / 3);
            memcpy(pal8, body, len);
        } else if (!memcmp(type, "tRNS", 4)) {
            if (idat_state) continue;
            const uint32_t mask = h.depth == 16 ? 0xFFFF : (1u << (h.depth < 8 ? h.depth : 8)) - 1;
            if (h.type == GREY && len >= 2) {
                key.present = true;
                key.sample[0] = be16(body) & mask;
            } else if (h.type == RGB && len >= 6) {
                key.present = true;
                for (int c = 0; c < 3; c++) key.sample[c] = be16(body + 2 * c) & mask;
            }
            // An indexed picture's alpha table is not kept: its indices are.
        } else if (!memcmp(type, "IDAT", 4)) {
            if (idat_state == 2) return fail(err, "image data chunks not together");
            if (h.type == PALETTE && !have_palette) return fail(err, "no palette");
            if (idat_state == 0) {
                idat = body;
                idat_size = len;
                idat_state = 1;
            } else {
                if (joined.empty()) joined.assign(idat, idat + idat_size);
                joined.insert(joined.end(), body, body + len);
                idat = joined.data();
                idat_size = joined.size();
            }
        } else if (!memcmp(type, "IEND", 4)) {
            ended = true;
        } else if (critical) {
            return fail(err, "unknown critical chunk");
        }
    }
    if (h.type == PALETTE && !have_palette) return fail(err, "no palette");
    if (!idat_state) return fail(err, "no image data");

    // The unpacked rows, each with its filter byte, pass after pass.
    const pass_grid* grids = h.interlaced ? ADAM7 : &WHOLE;
    const int passes = h.interlaced ? 7 : 1;
    uint64_t raw_size = 0;
    for (int p = 0; p < passes; p++) {
        const uint32_t pw = pass_side(h.width, grids[p].x0, grids[p].dx);
        const uint32_t ph = pass_side(h.height, grids[p].y0, grids[p].dy);
        if (pw && ph) raw_size += uint64_t(ph) * (1 + h.row_bytes(pw));
    }
    if (raw_size > uint64_t(idat_size) * DEFLATE_MAX_RATIO + 64) return fail(err, "the file ends early");
    // One byte a pixel in one pass (the common case) unpacks straight into
    // the picture's own buffer, closed up row by row below: no second
    // buffer, no clearing.
    const bool in_place = h.type == PALETTE && h.depth == 8 && !h.interlaced;
    std::vector<uint8_t> raw;
    std::vector<uint8_t>& unpacked = in_place ? img.pixels : raw;
    unpacked.resize(static_cast<size_t>(raw_size));
    std::unique_ptr<libdeflate_decompressor, deleter> dec(libdeflate_alloc_decompressor());
    if (!dec) return fail(err, "out of memory");
    size_t got = 0;
    switch (libdeflate_zlib_decompress(dec.get(), idat, idat_size, unpacked.data(), unpacked.size(), &got)) {
        case LIBDEFLATE_SUCCESS:
            if (got != unpacked.size()) return fail(err, "the file ends early");
            break;
        case LIBDEFLATE_INSUFFICIENT_SPACE: return fail(err, "too much image data");
        default: return fail(err, "damaged image data");
    }
    dec.reset();

    img.colour_type = h.type;
    img.depth = h.depth;
    img.indexed = h.type == PALETTE;
    img.width = int32_t(h.width);
    img.height = int32_t(h.height);
    img.rgba.clear();
    if (in_place) {
        // Row y moves from y * (w + 1) + 1 to y * w: forwards, each byte read
        // before the place it lands on is written.
        const size_t w = h.width;
        uint8_t* px = img.pixels.data();
        for (size_t y = 0; y < h.height; y++) {
            const uint8_t* src = px + y * (w + 1);
            uint8_t* dst = px + y * w;
            if (!unfilter_to(src[0], dst, src + 1, y ? dst - w : nullptr, w)) return fail(err, "bad row filter");
        }
        img.pixels.resize(w * h.height);
    } else if (!place_passes(h, key, raw.data(), img)) {
        return fail(err, "bad row filter");
    }

    memset(img.pal, 0, sizeof img.pal);
    memset(img.pal8, 0, sizeof img.pal8);
    img.entries = 0;
    if (img.indexed) {
        memcpy(img.pal8, pal8, size_t(entries) * 3);
        for (int i = 0; i < entries * 3; i++) img.pal[i] = zt_to6(img.pal8[i]);
        img.entries = entries;
    }
    return true;
}

// Number of bytes of a row that differ from their left neighbour.
static uint64_t row_changes(const uint8_t* row, size_t n) {
    uint64_t c = 0;
    for (size_t i = 1; i < n; i++) c += row[i] != row[i - 1];
    return c;
}

// The rows with their filter bytes, into raw: each row unfiltered, or as its
// difference from the row above where that leaves fewer bytes that differ
// from the one before them (fewer, longer runs for the compressor; an
// indexed picture's flat areas stay flat either way, a shape that repeats
// the row above becomes zeros).
static void filter_rows(const uint8_t* px, size_t w, size_t h, uint8_t* raw) {
    std::vector<uint8_t> up(w);
    for (size_t y = 0; y < h; y++) {
        const uint8_t* row = px + y * w;
        uint8_t* out = raw + y * (w + 1);
        const uint64_t none = row_changes(row, w);
        if (y > 0) {
            const uint8_t* above = row - w;
            for (size_t i = 0; i < w; i++) up[i] = uint8_t(row[i] - above[i]);
            if (row_changes(up.data(), w) < none) {
                out[0] = 2;
                memcpy(out + 1, up.data(), w);
                continue;
            }
        }
        out[0] = 0;
        memcpy(out + 1, row, w);
    }
}

// One byte a pixel, as colour type PALETTE with the 8-bit palette plte of
// entries colours (and tRNS), or as greyscale (entries 0).
static bool encode_8bit(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* plte, int entries,
                        bool transparent0, std::vector<uint8_t>& out, std::string& err) {
    out.clear();
    if (width < 1 || height < 1 || entries < 0 || entries > 256) return fail(err, "nothing to write");
    const size_t w = size_t(width), raw_size = size_t(height) * (w + 1);
    std::vector<uint8_t> raw(raw_size);
    const uint64_t count = uint64_t(w) * uint64_t(height);
    uint64_t changes = 0;
    if (count <= FLAT_MAX_PIXELS)
        for (size_t y = 0; y < size_t(height); y++) changes += row_changes(pixels + y * w, w);
    const bool flat = count <= FLAT_MAX_PIXELS && changes * FLAT_CHANGES <= count;
    if (flat) {
        // Unfiltered rows pack smallest at the deeper level.
        for (size_t y = 0; y < size_t(height); y++) {
            raw[y * (w + 1)] = 0;
            memcpy(&raw[y * (w + 1) + 1], pixels + y * w, w);
        }
    } else {
        filter_rows(pixels, w, size_t(height), raw.data());
    }
    std::unique_ptr<libdeflate_compressor, deleter> comp(
        libdeflate_alloc_compressor(flat ? FLAT_LEVEL : COMPRESSION_LEVEL));
    if (!comp) return fail(err, "out of memory");
    const size_t bound = libdeflate_zlib_compress_bound(comp.get(), raw_size);

    uint8_t ihdr[13];
    put32(ihdr, uint32_t(width));
    put32(ihdr + 4, uint32_t(height));
    ihdr[8] = 8;
    ihdr[9] = entries ? PALETTE : 0;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    out.reserve(8 + 25 + 12 + size_t(entries) * 3 + 13 + 12 + bound + 12);
    out.assign(SIGNATURE, SIGNATURE + 8);
    put_chunk(out, "IHDR", ihdr, sizeof ihdr);
    if (entries) put_chunk(out, "PLTE", plte, size_t(entries) * 3);
    const uint8_t alpha0 = 0;
    if (entries && transparent0) put_chunk(out, "tRNS", &alpha0, 1);

    // The image data as one chunk, compressed in place.
    const size_t at = out.size();
    out.resize(at + 8 + bound);
    const size_t n = libdeflate_zlib_compress(comp.get(), raw.data(), raw_size, &out[at + 8], bound);
    if (n == 0 || n > 0x7FFFFFFFu) {
        out.clear();
        return fail(err, "picture too large");
    }
    out.resize(at + 8 + n + 4);
    put32(&out[at], uint32_t(n));
    memcpy(&out[at + 4], "IDAT", 4);
    put32(&out[at + 8 + n], chunk_crc(&out[at + 4], 4 + n));
    put_chunk(out, "IEND", nullptr, 0);
    return true;
}

bool zt_png_encode(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* pal6, int entries,
                   bool transparent0, std::vector<uint8_t>& out, std::string& err) {
    if (entries < 1 || entries > 256) return fail(err, "nothing to write");
    uint8_t plte[768];
    for (int i = 0; i < entries * 3; i++) plte[i] = zt_to8(pal6[i]);
    return encode_8bit(pixels, width, height, plte, entries, transparent0, out, err);
}

bool zt_png_encode_grey(const uint8_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>& out,
                        std::string& err) {
    return encode_8bit(pixels, width, height, nullptr, 0, false, out, err);
}
