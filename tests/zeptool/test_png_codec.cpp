// zeptool's PNG reader and writer held against libpng: every colour type,
// depth, interlacing and row filter libpng writes reads as libpng reads it;
// what we write, libpng reads back; damaged files fail with a reason.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <random>

#include "tests/zeptool/zt_fixtures.h"
#include "tools/zeptool/ztpng.h"

namespace {

struct sink {
    zt_bytes out;
};

void on_write(png_structp png, png_bytep p, size_t n) {
    auto* s = static_cast<sink*>(png_get_io_ptr(png));
    s->out.insert(s->out.end(), p, p + n);
}
void on_flush(png_structp) {}

struct source {
    const zt_bytes* in;
    size_t at = 0;
};

void on_read(png_structp png, png_bytep p, size_t n) {
    auto* s = static_cast<source*>(png_get_io_ptr(png));
    if (n > s->in->size() - s->at) png_error(png, "short");
    memcpy(p, s->in->data() + s->at, n);
    s->at += n;
}

struct png_case {
    const char* what;
    int type, depth;
    bool interlaced, key;
    int w, h;
};

// Random samples written by libpng with every filter allowed, so that its
// heuristics pick all five; with key, a transparent colour that some
// pixels have.
zt_bytes libpng_write(const png_case& c, uint32_t seed) {
    sink s;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << c.what << ": libpng could not write";
        return {};
    }
    png_set_write_fn(png, &s, on_write, on_flush);
    png_set_IHDR(png, info, png_uint_32(c.w), png_uint_32(c.h), c.depth, c.type,
                 c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    png_color plte[256];
    const int colours = c.type == PNG_COLOR_TYPE_PALETTE ? 1 << c.depth : 0;
    for (int i = 0; i < colours; i++) plte[i] = {png_byte(i * 3), png_byte(255 - i), png_byte(i * 7)};
    if (colours) png_set_PLTE(png, info, plte, colours);
    const int channels = png_get_channels(png, info);
    const size_t row_bytes = (size_t(c.w) * size_t(channels) * size_t(c.depth) + 7) / 8;
    std::mt19937 rng(seed);
    std::vector<zt_bytes> rows(size_t(c.h), zt_bytes(row_bytes));
    // Runs of repeated bytes beside noise, so that the filters differ.
    for (auto& r : rows)
        for (size_t i = 0; i < r.size(); i++) r[i] = (i / 7) % 2 ? uint8_t(rng()) : uint8_t(i / 14 * 3);
    if (c.key) {
        png_color_16 key = {};
        key.gray = key.red = key.green = key.blue = png_uint_16(c.depth == 16 ? 0x0303 : c.depth == 8 ? 3 : 0);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    std::vector<png_bytep> ptrs;
    for (auto& r : rows) ptrs.push_back(r.data());
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return s.out;
}

// libpng's reading of the same file: indices for a palettised picture,
// 8-bit RGBA for any other (16 bits cut to their high byte).
bool libpng_read(const zt_bytes& file, zt_png_image& img) {
    source src{&file};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, on_read);
    png_read_info(png, info);
    png_uint_32 w, h;
    int depth, type, interlace;
    png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    img.width = int32_t(w);
    img.height = int32_t(h);
    img.indexed = type == PNG_COLOR_TYPE_PALETTE;
    size_t bpp = 1;
    if (img.indexed) {
        if (depth < 8) png_set_packing(png);
    } else {
        bpp = 4;
        if (depth == 16) png_set_strip_16(png);
        if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
        if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        else if (!(type & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    zt_bytes& px = img.indexed ? img.pixels : img.rgba;
    px.assign(size_t(w) * h * bpp, 0);
    for (png_uint_32 y = 0; y < h; y++) rows.push_back(px.data() + size_t(y) * w * bpp);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

TEST(ZeptoolPngCodec, ReadsEveryKindOfPngAsLibpngDoes) {
    const png_case cases[] = {
        {"palette 1 bit", PNG_COLOR_TYPE_PALETTE, 1, false, false, 37, 9},
        {"palette 2 bits interlaced", PNG_COLOR_TYPE_PALETTE, 2, true, false, 19, 13},
        {"palette 4 bits", PNG_COLOR_TYPE_PALETTE, 4, false, false, 33, 5},
        {"palette 8 bits", PNG_COLOR_TYPE_PALETTE, 8, false, false, 64, 40},
        {"palette 8 bits interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, false, 23, 17},
        {"palette 8 bits, one pixel interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, false, 1, 1},
        {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, false, 29, 4},
        {"grey 2 bits with a key", PNG_COLOR_TYPE_GRAY, 2, false, true, 17, 6},
        {"grey 4 bits interlaced", PNG_COLOR_TYPE_GRAY, 4, true, false, 21, 11},
        {"grey 8 bits with a key", PNG_COLOR_TYPE_GRAY, 8, false, true, 40, 8},
        {"grey 16 bits with a key", PNG_COLOR_TYPE_GRAY, 16, false, true, 13, 7},
        {"grey and alpha 8 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, 30, 6},
        {"grey and alpha 16 bits interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false, 11, 9},
        {"RGB 8 bits", PNG_COLOR_TYPE_RGB, 8, false, false, 31, 12},
        {"RGB 8 bits with a key, interlaced", PNG_COLOR_TYPE_RGB, 8, true, true, 15, 10},
        {"RGB 16 bits with a key", PNG_COLOR_TYPE_RGB, 16, false, true, 9, 5},
        {"RGBA 8 bits", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 27, 14},
        {"RGBA 16 bits interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false, 10, 10},
    };
    uint32_t seed = 1;
    for (const auto& c : cases) {
        const zt_bytes file = libpng_write(c, seed++);
        zt_png_image ours, theirs;
        std::string err;
        ASSERT_TRUE(libpng_read(file, theirs)) << c.what;
        ASSERT_TRUE(zt_png_decode(file.data(), file.size(), ours, err)) << c.what << ": " << err;
        EXPECT_EQ(ours.width, c.w) << c.what;
        EXPECT_EQ(ours.height, c.h) << c.what;
        EXPECT_EQ(ours.indexed, theirs.indexed) << c.what;
        EXPECT_EQ(ours.colour_type, c.type) << c.what;
        EXPECT_EQ(ours.depth, c.depth) << c.what;
        EXPECT_EQ(ours.pixels, theirs.pixels) << c.what;
        EXPECT_EQ(ours.rgba, theirs.rgba) << c.what;
        if (c.type == PNG_COLOR_TYPE_PALETTE && c.depth > 1) {
            EXPECT_EQ(ours.entries, 1 << c.depth) << c.what;
            EXPECT_EQ(ours.pal8[3], 3) << c.what;
            EXPECT_EQ(ours.pal[3 * 3 + 1], (255 - 3) >> 2) << c.what;
        }
    }
}

// The chunks of a PNG file, in order.
std::vector<std::string> chunk_names(const zt_bytes& png) {
    std::vector<std::string> names;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t len = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        names.emplace_back(reinterpret_cast<const char*>(&png[at + 4]), 4);
        at += 12 + len;
    }
    return names;
}

TEST(ZeptoolPngCodec, WritesWhatLibpngReadsWithTheSameChunks) {
    // The pixels: runs and noise; flat areas (packed at the deeper level);
    // rows that repeat the row above shifted by one (filtered as differences).
    enum fill { RUNS_AND_NOISE, FLAT, SHIFTED };
    struct {
        const char* what;
        int w, h, entries;
        bool transparent0;
        std::vector<std::string> chunks;
        fill pixels = RUNS_AND_NOISE;
    } cases[] = {
        {"opaque", 41, 17, 256, false, {"IHDR", "PLTE", "IDAT", "IEND"}},
        {"index 0 transparent", 3, 200, 16, true, {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}},
        {"one pixel", 1, 1, 1, false, {"IHDR", "PLTE", "IDAT", "IEND"}},
        {"wide", 4096, 3, 256, false, {"IHDR", "PLTE", "IDAT", "IEND"}},
        {"flat", 320, 200, 256, false, {"IHDR", "PLTE", "IDAT", "IEND"}, FLAT},
        {"shifted rows", 97, 60, 256, false, {"IHDR", "PLTE", "IDAT", "IEND"}, SHIFTED},
    };
    std::mt19937 rng(7);
    for (const auto& c : cases) {
        zt_bytes px(size_t(c.w) * size_t(c.h)), pal(768);
        for (size_t i = 0; i < px.size(); i++) {
            const size_t x = i % size_t(c.w), y = i / size_t(c.w);
            px[i] = c.pixels == FLAT      ? uint8_t(x / 40 + y / 25 * 8)
                    : c.pixels == SHIFTED ? uint8_t(x * 3 + y + (x == 50 ? rng() : 0))
                                          : i % 5 ? uint8_t(i / 9) : uint8_t(rng());
        }
        for (size_t i = 0; i < pal.size(); i++) pal[i] = uint8_t(rng() & 63);
        zt_bytes out;
        std::string err;
        ASSERT_TRUE(zt_png_encode(px.data(), c.w, c.h, pal.data(), c.entries, c.transparent0, out, err)) << c.what;
        EXPECT_EQ(chunk_names(out), c.chunks) << c.what;
        zt_png_image back;
        ASSERT_TRUE(libpng_read(out, back)) << c.what;
        EXPECT_EQ(back.pixels, px) << c.what;
        // The palette in its order, scaled to 8 bits, and index 0's alpha.
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        source src{&out};
        png_set_read_fn(png, &src, on_read);
        png_read_info(png, info);
        png_colorp plte = nullptr;
        int n = 0;
        ASSERT_TRUE(png_get_PLTE(png, info, &plte, &n)) << c.what;
        ASSERT_EQ(n, c.entries) << c.what;
        for (int i = 0; i < n; i++) EXPECT_EQ(plte[i].green, zt_to8(pal[size_t(i) * 3 + 1])) << c.what << " entry " << i;
        png_bytep alpha = nullptr;
        int alphas = 0;
        if (c.transparent0) {
            ASSERT_TRUE(png_get_tRNS(png, info, &alpha, &alphas, nullptr)) << c.what;
            EXPECT_EQ(alphas, 1) << c.what;
            EXPECT_EQ(alpha[0], 0) << c.what;
        }
        png_destroy_read_struct(&png, &info, nullptr);
    }
}

// A copy of the file with one chunk's data changed and its CRC made good
// again (or left bad).
zt_bytes with_chunk(zt_bytes png, const char* type, size_t offset, uint8_t value, bool fix_crc) {
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t len = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        if (!memcmp(&png[at + 4], type, 4)) {
            png[at + 8 + offset] = value;
            if (fix_crc) {
                uint32_t crc = uint32_t(crc32(0, &png[at + 4], uInt(4 + len)));
                for (int i = 0; i < 4; i++) png[at + 8 + len + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
            }
            return png;
        }
        at += 12 + len;
    }
    return png;
}

void put_chunk(zt_bytes& out, const char* type, const zt_bytes& data) {
    const uint32_t n = uint32_t(data.size());
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(n >> (24 - 8 * i)));
    zt_bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    const uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(crc >> (24 - 8 * i)));
}

// An 8-bit palettised w x h PNG whose image data is these rows, filter
// bytes included, compressed as they are.
zt_bytes handmade(uint32_t w, uint32_t h, const zt_bytes& rows) {
    zt_bytes out = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    zt_bytes ihdr(13, 0);
    for (int i = 0; i < 4; i++) ihdr[size_t(i)] = uint8_t(w >> (24 - 8 * i)), ihdr[size_t(4 + i)] = uint8_t(h >> (24 - 8 * i));
    ihdr[8] = 8;
    ihdr[9] = 3;
    put_chunk(out, "IHDR", ihdr);
    put_chunk(out, "PLTE", {1, 2, 3});
    uLongf n = compressBound(uLong(rows.size()));
    zt_bytes z(n);
    compress(z.data(), &n, rows.data(), uLong(rows.size()));
    z.resize(n);
    put_chunk(out, "IDAT", z);
    put_chunk(out, "IEND", {});
    return out;
}

TEST(ZeptoolPngCodec, DamagedFilesFailWithAReason) {
    zt_bytes px(64 * 8), pal(768, 9), good;
    for (size_t i = 0; i < px.size(); i++) px[i] = uint8_t(i * 13);
    std::string err;
    ASSERT_TRUE(zt_png_encode(px.data(), 64, 8, pal.data(), 256, false, good, err));
    const size_t idat_at = 8 + 25 + 12 + 768;  // after IHDR and PLTE
    zt_bytes no_end(good.begin(), good.end() - 12), idat_only(good);
    idat_only.erase(idat_only.begin() + 8 + 25, idat_only.begin() + long(idat_at));
    zt_bytes note(good);
    const zt_bytes text = {0, 0, 0, 1, 't', 'E', 'X', 't', 'x', 0, 0, 0, 0};  // CRC wrong: dropped
    note.insert(note.begin() + long(idat_at), text.begin(), text.end());
    zt_bytes critical(note);
    critical[idat_at + 4] = 'X';  // the note becomes an unknown critical chunk
    struct {
        const char* what;
        zt_bytes file;
        bool reads;
    } cases[] = {
        {"good", good, true},
        {"a damaged note is dropped", note, true},
        {"the end chunk missing", no_end, false},
        {"cut in the image data", zt_bytes(good.begin(), good.begin() + long(idat_at + 30)), false},
        {"image data CRC wrong", with_chunk(good, "IDAT", 5, 0x55, false), false},
        {"no palette", idat_only, false},
        {"handmade rows read", handmade(2, 2, {0, 1, 2, 2, 2, 0}), true},
        {"a bad row filter", handmade(2, 2, {0, 1, 2, 7, 1, 1}), false},
        {"too little image data", handmade(2, 2, {0, 1, 2, 0, 1}), false},
        {"too much image data", handmade(2, 2, {0, 1, 2, 0, 1, 1, 0}), false},
        {"unknown critical chunk", critical, false},
        {"width 0", with_chunk(with_chunk(good, "IHDR", 3, 0, true), "IHDR", 2, 0, true), false},
        {"depth 3", with_chunk(good, "IHDR", 8, 3, true), false},
        {"interlace method 2", with_chunk(good, "IHDR", 12, 2, true), false},
        {"wider than the data", with_chunk(good, "IHDR", 2, 9, true), false},
        {"only the signature", zt_bytes(good.begin(), good.begin() + 8), false},
    };
    for (const auto& c : cases) {
        zt_png_image img;
        err.clear();
        const bool ok = zt_png_decode(c.file.data(), c.file.size(), img, err);
        EXPECT_EQ(ok, c.reads) << c.what << ": " << err;
        if (!ok) {
            EXPECT_FALSE(err.empty()) << c.what;
            continue;
        }
        if (c.file.size() > 100) EXPECT_EQ(img.pixels, px) << c.what;
        else EXPECT_EQ(img.pixels, (zt_bytes{1, 2, 3, 2})) << c.what;  // the second row through the Up filter
    }
}

}  // namespace
