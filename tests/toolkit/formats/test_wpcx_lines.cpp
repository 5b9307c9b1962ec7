// The PCX line coders against the byte-at-a-time coders they replaced, kept
// here as the reference: the same bytes out for every line, the same pixels,
// count and reader position back for any coded data, damaged or not.
#include <random>
#include <string>

#include "tests/toolkit/formats/fmt_helpers.h"
#include "toolkit/formats/wpcx.h"

namespace {

void ref_writepcxline(const uint8_t* pixels, byte_writer& file, int32_t length) {
    int32_t p = 0;
    while (p < length) {
        int32_t n = 0;
        while (n + 8 <= 63 && p + n + 9 <= length) {
            uint64_t a, b;
            memcpy(&a, pixels + p + n, 8);
            memcpy(&b, pixels + p + n + 1, 8);
            if (a != b) break;
            n += 8;
        }
        while (n < 63 && p + n + 1 < length && pixels[p + n] == pixels[p + n + 1]) n++;
        if (n >= 1) {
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

int32_t ref_readpcxline(uint8_t* pixels, byte_reader& file, int32_t length) {
    int32_t got = 0;
    while (got < length && file.has(1)) {
        uint8_t c = file.u8();
        if ((c & 0xC0) != 0xC0) {
            pixels[got++] = c;
            continue;
        }
        if (!file.has(1)) break;
        uint8_t v = file.u8();
        int32_t n = c & 63;
        if (n > length - got) n = length - got;
        memset(pixels + got, v, size_t(n));
        got += n;
    }
    if (got < length) memset(pixels + got, 0, size_t(length - got));
    return got;
}

// Lines of the kinds pictures hold.  Each kind makes a line of the given
// length from the generator.
using line_maker = bytes_t (*)(std::mt19937&, int32_t);

bytes_t noise(std::mt19937& g, int32_t n) {
    bytes_t v(static_cast<size_t>(n));
    for (auto& b : v) b = uint8_t(g());
    return v;
}
bytes_t high_noise(std::mt19937& g, int32_t n) {
    bytes_t v(static_cast<size_t>(n));
    for (auto& b : v) b = uint8_t(192 + g() % 64);
    return v;
}
// Stretches of one colour, of lengths around the coder's limit of 63 and its
// 64-pixel steps.
bytes_t runs(std::mt19937& g, int32_t n) {
    bytes_t v;
    while (int32_t(v.size()) < n) {
        static const int lens[] = {1, 2, 3, 7, 8, 9, 62, 63, 64, 65, 66, 127, 128, 129, 200};
        int len = g() % 3 ? lens[g() % 15] : int(g() % 300) + 1;
        v.insert(v.end(), size_t(len), uint8_t(g() % 4 ? g() : 192 + g() % 64));
    }
    v.resize(size_t(n));
    return v;
}
// A flat background with one pixel in 2, 4, 8 or 32 a random colour.
bytes_t sparse(std::mt19937& g, int32_t n) {
    const uint32_t every = 1u << (1 + g() % 5);
    const uint8_t bg = uint8_t(g());
    bytes_t v(static_cast<size_t>(n), bg);
    for (auto& b : v)
        if (g() % every == 0) b = uint8_t(g());
    return v;
}
// Two or three colours only: many short runs and equal neighbours at random.
bytes_t few_colours(std::mt19937& g, int32_t n) {
    const uint8_t c[3] = {uint8_t(g()), uint8_t(g()), 200};
    bytes_t v(static_cast<size_t>(n));
    for (auto& b : v) b = c[g() % 3];
    return v;
}
// The kinds above side by side in one line.
bytes_t mixed(std::mt19937& g, int32_t n) {
    static const line_maker parts[] = {noise, high_noise, runs, sparse, few_colours};
    bytes_t v;
    while (int32_t(v.size()) < n) {
        bytes_t part = parts[g() % 5](g, int32_t(g() % 150) + 1);
        v.insert(v.end(), part.begin(), part.end());
    }
    v.resize(size_t(n));
    return v;
}

int32_t some_length(std::mt19937& g) {
    static const int32_t lens[] = {1, 2, 63, 64, 65, 66, 127, 128, 129, 130, 192, 320, 4096};
    return g() % 2 ? lens[g() % 13] : int32_t(g() % 700) + 1;
}

// Codes the lines one after another into one writer, as a picture is, with
// both coders, and decodes the result line by line with both.
void check_lines(const std::vector<bytes_t>& lines, const std::string& what) {
    byte_writer got, want;
    for (const bytes_t& line : lines) {
        writepcxline(line.data(), got, int32_t(line.size()));
        ref_writepcxline(line.data(), want, int32_t(line.size()));
    }
    ASSERT_EQ(got.out, want.out) << what;
    byte_reader r(got.out);
    for (size_t i = 0; i < lines.size(); i++) {
        bytes_t back(lines[i].size());
        EXPECT_EQ(readpcxline(back.data(), r, int32_t(back.size())), int32_t(back.size())) << what << ", line " << i;
        ASSERT_EQ(back, lines[i]) << what << ", line " << i;
    }
    EXPECT_EQ(r.remaining(), 0u) << what;
}

}  // namespace

TEST(PcxLines, SameBytesAsTheReferenceCoder) {
    struct { const char* what; line_maker make; } kinds[] = {
        {"noise", noise}, {"colours of 192 and more", high_noise}, {"runs", runs},
        {"sparse noise", sparse}, {"few colours", few_colours}, {"mixed", mixed},
    };
    std::mt19937 g(20);
    for (auto& k : kinds) {
        for (int round = 0; round < 40; round++) {
            std::vector<bytes_t> lines;
            for (int i = 0; i < 6; i++) lines.push_back(k.make(g, some_length(g)));
            check_lines(lines, std::string(k.what) + ", round " + std::to_string(round));
        }
    }
}

TEST(PcxLines, RealPicturesCodeAsBefore) {
    // The title picture the build makes, and the picture cut into lines of
    // other widths (its bytes read on as one long strip).
    uint8_t pal[768];
    fmt_owned title(wloadpcx(ZEP_BUILD_DIR "/data/zize.pcx", pal));
    ASSERT_NE(title.b, nullptr);
    const bytes_t px = fmt_pixels(title.b);
    const size_t width = size_t(wgetblockwidth(title.b));
    for (size_t w : {width, size_t(64), size_t(65), size_t(1000), size_t(4096)}) {
        std::vector<bytes_t> lines;
        for (size_t at = 0; at + w <= px.size(); at += w) lines.emplace_back(px.begin() + long(at), px.begin() + long(at + w));
        check_lines(lines, "title picture in lines of " + std::to_string(w));
    }
}

TEST(PcxLines, AnyDataDecodesAsBefore) {
    // Random coded bytes, often count bytes, cut off anywhere: the same
    // pixels (the rest of a short line 0), count and position as the
    // reference, line after line until the data is used up.
    std::mt19937 g(21);
    for (int round = 0; round < 400; round++) {
        const uint32_t count_share = g() % 5;  // in quarters: none to all count bytes
        bytes_t data(g() % 3000);
        for (auto& b : data) b = g() % 4 < count_share ? uint8_t(192 + g() % 64) : uint8_t(g() % 192);
        byte_reader r(data), ref(data);
        int line = 0;
        while (ref.remaining() && line < 50) {
            const int32_t len = some_length(g);
            bytes_t got(size_t(len), 0xAA), want(size_t(len), 0x55);
            const std::string what = "round " + std::to_string(round) + ", line " + std::to_string(line++);
            EXPECT_EQ(readpcxline(got.data(), r, len), ref_readpcxline(want.data(), ref, len)) << what;
            ASSERT_EQ(got, want) << what;
            ASSERT_EQ(r.pos, ref.pos) << what;
            ASSERT_EQ(r.failed, ref.failed) << what;
        }
    }
}

TEST(PcxLines, BothFormsOfTheWriterMasksAgreeWithThePixels) {
    std::mt19937 g(22);
    static const line_maker kinds[] = {noise, high_noise, runs, sparse, few_colours, mixed};
    for (int round = 0; round < 600; round++) {
        const bytes_t px = kinds[round % 6](g, 65);
        uint64_t want_equal = 0, want_high = 0;
        for (int k = 0; k < 64; k++) {
            if (px[size_t(k)] == px[size_t(k) + 1]) want_equal |= uint64_t(1) << k;
            if (px[size_t(k)] >= 192) want_high |= uint64_t(1) << k;
        }
        struct { const char* what; void (*masks)(const uint8_t*, uint64_t*, uint64_t*); } forms[] = {
            {"fastest", pcx_pixel_masks}, {"portable", pcx_pixel_masks_portable}};
        for (auto& f : forms) {
            uint64_t equal = 0, high = 0;
            f.masks(px.data(), &equal, &high);
            ASSERT_EQ(equal, want_equal) << f.what << ", round " << round;
            ASSERT_EQ(high, want_high) << f.what << ", round " << round;
        }
    }
}
