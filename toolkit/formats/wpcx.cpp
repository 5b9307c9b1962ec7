// PCX picture files.
#include "toolkit/formats/wpcx.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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

// The line coders work on eight pixels (or coded bytes) per 64-bit word:
// byte k of a word loaded with memcpy is the k-th byte in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the PCX line coders read bytes through little-endian words");

namespace {

constexpr uint64_t HIGHS = 0x8080808080808080ull;

uint64_t load8(const uint8_t* p) {
    uint64_t w;
    memcpy(&w, p, 8);
    return w;
}

// One bit per byte of w, byte k to bit k: set where the byte's top two bits
// are both set (a count byte when decoding, a colour that needs one when
// encoding).
uint32_t count_bits(uint64_t w) {
    const uint64_t m = w & (w << 1) & HIGHS;
    return uint32_t(((m >> 7) * 0x0102040810204080ull) >> 56);
}

// One bit per byte: set where the byte is zero.
uint32_t zero_bits(uint64_t w) {
    const uint64_t m = ~(((w & ~HIGHS) + ~HIGHS) | w) & HIGHS;
    return uint32_t(((m >> 7) * 0x0102040810204080ull) >> 56);
}

}  // namespace

void pcx_pixel_masks_portable(const uint8_t* px, uint64_t* equal, uint64_t* high) {
    uint64_t e = 0, h = 0;
    for (int j = 0; j < 8; j++) {
        const uint64_t a = load8(px + 8 * j);
        e |= uint64_t(zero_bits(a ^ load8(px + 8 * j + 1))) << (8 * j);
        h |= uint64_t(count_bits(a)) << (8 * j);
    }
    *equal = e;
    *high = h;
}

void pcx_pixel_masks(const uint8_t* px, uint64_t* equal, uint64_t* high) {
#if defined(__SSE2__)
    // Sixteen pixels a step: byte compares and the sign bits gathered.
    uint64_t e = 0, h = 0;
    for (int j = 0; j < 4; j++) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 16 * j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 16 * j + 1));
        e |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)))) << (16 * j);
        h |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_and_si128(a, _mm_add_epi8(a, a))))) << (16 * j);
    }
    *equal = e;
    *high = h;
#else
    pcx_pixel_masks_portable(px, equal, high);
#endif
}

namespace {

// The count bytes among the 64 bytes at in, byte k to bit k (the high mask of
// pcx_pixel_masks).
uint64_t count_mask(const uint8_t* in) {
    uint64_t m = 0;
#if defined(__SSE2__)
    for (int j = 0; j < 4; j++) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * j));
        m |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_and_si128(a, _mm_add_epi8(a, a))))) << (16 * j);
    }
#else
    for (int j = 0; j < 8; j++) m |= uint64_t(count_bits(load8(in + 8 * j))) << (8 * j);
#endif
    return m;
}

// Token codes by colour, without a test (in noise a quarter of the pixels
// need a count, at random): the low 16 bits hold the bytes, bits 16 and up
// how many of them count.  Entries 0-255 code colour v as a literal (itself,
// or a count of one and itself when it would read as a count); entries 256-511
// are a run of colour v with count 0, to which the count is added.
struct token_table {
    uint32_t code[512];
    constexpr token_table() : code() {
        for (uint32_t v = 0; v < 256; v++) {
            code[v] = v >= 192 ? (193 | (v << 8) | (2u << 16)) : (v | (1u << 16));
            code[256 + v] = 192 | (v << 8) | (2u << 16);
        }
    }
};
constexpr token_table tokens_of;

// Stores the token's two bytes (the second is overwritten later when only one
// counts); returns how many count.
size_t put_token(uint8_t* out, uint32_t code) {
    const uint16_t word = uint16_t(code);
    memcpy(out, &word, 2);
    return code >> 16;
}

// How many neighbour pairs from pixel p on are equal, at most 63 and never
// past the line's end: the count of the run that starts at p (0: no run).
int32_t run_at(const uint8_t* pixels, int32_t p, int32_t length) {
    const int32_t limit = length - 1 - p < 63 ? length - 1 - p : 63;
    int32_t n = 0;
    while (n + 8 <= limit) {
        const uint64_t d = load8(pixels + p + n) ^ load8(pixels + p + n + 1);
        if (d) return n + __builtin_ctzll(d) / 8;
        n += 8;
    }
    while (n < limit && pixels[p + n] == pixels[p + n + 1]) n++;
    return n;
}

}  // namespace

// A run of n + 1 equal pixels is coded as a count of n and the colour, and
// the pixel that ends it goes out on its own next time round; a pixel that
// differs from the next one is a literal.  So literals sit exactly where a
// pixel differs from its neighbour, and each stretch of equal neighbours is
// one run token (two when it passes 63): the line is coded 64 pixels at a
// time from those two masks.
void writepcxline(const uint8_t* pixels, byte_writer& file, int32_t length) {
    if (length <= 0) return;
    // The line is coded into a scratch buffer with room for the worst case,
    // two bytes a pixel (the stores below may write one byte beyond what
    // they count, never beyond that room), then appended: growing the output
    // by the worst case would clear it first.
    thread_local std::vector<uint8_t> scratch;
    if (scratch.size() < 2 * size_t(length)) scratch.resize(2 * size_t(length));
    uint8_t* out = scratch.data();
    size_t o = 0;
    int32_t p = 0;
    while (p + 65 <= length) {
        if (load8(pixels + p) == load8(pixels + p + 1)) {
            // Flat: a run of at least 8 goes out without the masks.
            const int32_t n = run_at(pixels, p, length);
            out[o++] = uint8_t(192 + n);
            out[o++] = pixels[p];
            p += n;
            continue;
        }
        uint64_t equal, high;
        pcx_pixel_masks(pixels + p, &equal, &high);
        if (equal == 0) {
            if (high == 0) {
                memcpy(out + o, pixels + p, 64);
                o += 64;
            } else {
                for (int k = 0; k < 64; k++) o += put_token(out + o, tokens_of.code[pixels[p + k]]);
            }
            p += 64;
            continue;
        }
        // Literals are the pixels that differ from their neighbour; each
        // stretch of equal neighbours is one run.  A stretch still going at
        // the 64th pixel may go on: the next round starts with it.  (Not all
        // 64 are equal, or the first eight would have been.)
        const int32_t stop = (equal >> 63) ? 64 - __builtin_clzll(~equal) : 64;
        uint64_t starts = equal & ~(equal << 1) & (~uint64_t(0) >> (64 - stop));
        int32_t at = 0;  // the next pixel to code
        if (starts & 1) {
            const int32_t n = __builtin_ctzll(~equal);
            o += put_token(out + o, tokens_of.code[256 + pixels[p]] + uint32_t(n));
            at = n;
            starts &= starts - 1;
        }
        while (starts) {
            // A run ends on a pixel that differs from the next: at least one
            // literal comes before each further run.  The second is stored
            // whether there is one or not, and counted only if there is.
            const int32_t r = __builtin_ctzll(starts);
            starts &= starts - 1;
            o += put_token(out + o, tokens_of.code[pixels[p + at]]);
            const size_t second = put_token(out + o, tokens_of.code[pixels[p + at + 1]]);
            o += second & (0u - size_t(r - at >= 2));
            for (int32_t k = at + 2; k < r; k++) o += put_token(out + o, tokens_of.code[pixels[p + k]]);
            const int32_t n = __builtin_ctzll(~equal >> r);
            o += put_token(out + o, tokens_of.code[256 + pixels[p + r]] + uint32_t(n));
            at = r + n;
        }
        for (int32_t k = at; k < stop; k++) o += put_token(out + o, tokens_of.code[pixels[p + k]]);
        p += stop;
    }
    while (p < length) {
        const int32_t n = run_at(pixels, p, length);
        if (n >= 1) {
            out[o++] = uint8_t(192 + n);
            out[o++] = pixels[p];
            p += n;
        } else {
            o += put_token(out + o, tokens_of.code[pixels[p]]);
            p++;
        }
    }
    file.bytes(out, o);
}

int32_t readpcxline(uint8_t* pixels, byte_reader& file, int32_t length) {
    const uint8_t* in = file.here();
    const size_t avail = file.remaining();
    size_t i = 0;
    int32_t got = 0;
    // 64 coded bytes at a time while any token they hold fits in the line
    // (the copies below read up to 64 bytes past the 64 and write up to 64
    // past where they count).
    // Counts are found from a mask: in a stretch of count bytes starting at a
    // token, every second byte is the colour of the count before it.
    while (i + 128 <= avail && got + 128 <= length) {
        const uint64_t counts = count_mask(in + i);
        if (counts == 0) {
            memcpy(pixels + got, in + i, 64);
            got += 64;
            i += 64;
            continue;
        }
        constexpr uint64_t EVEN = 0x5555555555555555ull;
        const uint64_t stretch_starts = counts & ~(counts << 1);
        // Adding a stretch's first bit to the mask carries through the
        // stretch; the bits that change cover it and the byte after it.
        const uint64_t from_even = ((stretch_starts & EVEN) + counts) ^ counts;
        const uint64_t from_odd = ((stretch_starts & ~EVEN) + counts) ^ counts;
        const uint64_t colours = (from_even & ~EVEN) | (from_odd & EVEN);
        uint64_t runs = counts & ~colours;
        // A count in the last byte has its colour in the next 64: left for then.
        const int32_t limit = (runs >> 63) ? 63 : 64;
        runs &= ~(uint64_t(1) << 63);
        int32_t from = 0;
        bool room = true;
        while (runs) {
            const int32_t r = __builtin_ctzll(runs);
            runs &= runs - 1;
            // The literals before the count.
            const int32_t lits = r - from;
            memcpy(pixels + got, in + i + from, 16);
            if (lits > 16) memcpy(pixels + got, in + i + from, 64);
            got += lits;
            if (got + 128 > length) {
                from = r;
                room = false;
                break;
            }
            const uint8_t v = in[i + r + 1];
            const int32_t n = in[i + r] & 63;
            memset(pixels + got, v, 16);
            if (n > 16) memset(pixels + got, v, 64);
            got += n;
            from = r + 2;
        }
        if (!room) {
            i += size_t(from);
            break;
        }
        const int32_t lits = limit - from;
        memcpy(pixels + got, in + i + from, 16);
        if (lits > 16) memcpy(pixels + got, in + i + from, 64);
        got += lits;
        i += size_t(limit);
    }
    file.skip(i);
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
    // Taken uncleared: every line is written below, the ones the data do not
    // reach with 0.
    block b = zep_alloc_covered_picture(w, ht);
    if (!b) return zep_refuse(why, "out of memory");

    // Lines are stored bytes-per-line long when that is more than the width
    // (writers pad odd widths); each line is cut to the width.
    int32_t linelen = h.bytesperline > w ? h.bytesperline : w;
    std::vector<uint8_t> line(linelen > w ? static_cast<size_t>(linelen) : 0);
    byte_reader r(data, size);
    r.seek(PCX_HEADER_SIZE);
    uint8_t* px = wblockpixels(b);
    int32_t y = 0;
    for (; y < ht && r.remaining(); y++) {
        if (linelen == w) {
            readpcxline(px + size_t(y) * size_t(w), r, w);
            continue;
        }
        readpcxline(line.data(), r, linelen);
        memcpy(px + size_t(y) * size_t(w), line.data(), size_t(w));
    }
    memset(px + size_t(y) * size_t(w), 0, size_t(ht - y) * size_t(w));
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
    // Room for the largest coding (every byte a count and a value), so the
    // output never moves as it grows; pages past what is written stay untouched.
    out.reserve(out.size() + sizeof head + size_t(h) * w * 2 + 769);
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
