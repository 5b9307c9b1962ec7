// A collection of BMP files of our own making, good, questionable and bad:
// run-length pictures of 8 and 4 bits, 16- and 32-bit pictures with and
// without bit-field masks, and files with the 12-byte header of the oldest
// programs.  Good and questionable files give the pixels listed; bad ones
// are refused with the words listed.
#include "tests/toolkit/formats/fmt_helpers.h"
#include "toolkit/formats/wbmp.h"

namespace {

// A BMP with the 12-byte header: 16-bit sides, three-byte (BGR) table entries.
bytes_t core(uint16_t w, uint16_t h, uint16_t bits, const bytes_t& data, const bytes_t& table = {}) {
    bytes_t f = {'B', 'M'};
    // The pixels follow the 14-byte file header, the 12-byte info header and the table, so 256
    // three-byte entries put them at 26 + 768 = 794.
    const uint32_t offset = 14 + 12 + uint32_t(table.size());
    fmt_put32(f, offset + uint32_t(data.size()));
    fmt_put32(f, 0);
    fmt_put32(f, offset);
    // The header's own size tells a reader which layout follows; 12 means the sides below are 16
    // bits wide, not 32.
    fmt_put32(f, 12);
    fmt_put16(f, w);
    fmt_put16(f, h);
    fmt_put16(f, 1);
    fmt_put16(f, bits);
    // Table and pixels are copied as given, so the caller supplies the row padding to four bytes
    // and stores the bottom row first.
    f.insert(f.end(), table.begin(), table.end());
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// Serves for bit-field masks, in the order red, green, blue, and for whole 32-bit pixels.
bytes_t le32s(std::initializer_list<uint32_t> v) {
    bytes_t b;
    for (uint32_t x : v) fmt_put32(b, x);
    return b;
}

// Adds no row padding: a row of three 16-bit pixels needs a fourth value of 0 to fill its eight
// bytes.
bytes_t le16s(std::initializer_list<uint16_t> v) {
    bytes_t b;
    for (uint16_t x : v) fmt_put16(b, x);
    return b;
}

// Entry i of a table: blue 4i, green 4i + 4, red 4i + 8 (as 6-bit: i, i + 1, i + 2).
bytes_t table(int n, size_t entry) {
    bytes_t t;
    for (int i = 0; i < n; i++) {
        // The bytes wrap at 256: entry 62 has red 4 * 62 + 8 = 256, stored as 0. The entries
        // checked below lie before that point.
        t.insert(t.end(), {uint8_t(4 * i), uint8_t(4 * i + 4), uint8_t(4 * i + 8)});
        // Entries after a 40-byte or larger header carry a fourth, unused byte; those after the
        // 12-byte header do not.
        if (entry == 4) t.push_back(0);
    }
    return t;
}

}  // namespace

// Each file must decode to a block, even when its run-length data is incomplete. Rows are stored
// bottom first unless the height is negative, so the first run in the data normally ends up in the
// last row of the expected pixels.
TEST(BmpCollection, GoodAndQuestionableFilesGiveTheirPixels) {
    const bytes_t t256 = table(256, 4), t16 = table(16, 4);
    // Run-length data is a count and a value, or 0 and a code: 0 ends the row, 1 the picture, 2
    // moves right and up, and 3 or more copies that many pixels, padded to an even number of
    // bytes. In the delta case, 1 1 leaves x at 1, then 0 2 2 1 moves to x 3 one row up, where the
    // 2 lands. In RLE4 the two nibbles take turns, so 5 0x12 gives 1 2 1 2 1.
    struct {
        const char* what;
        // Damaged runs never spill over: five 4s in a row of three keep three, and the 8 after the
        // row end starts the row above. Pixels that no run reaches stay 0, and a move past the top
        // ends the picture, so the 3 3 after it is not drawn.
        bytes_t file;
        // Bit fields of different widths are scaled to the same range: a full red of 5, 8 or 10
        // bits gives 76 in each case. A zero mask gives 0 for its colour. With the masks absent,
        // 0x7C00 still gives 76, which shows that 5-5-5 was used, since under 5-6-5 it would not
        // be full red.
        bytes_t pixels;  // the block's, top row first
    } cases[] = {
        // Good run-length files.
        {"RLE8 runs and end marks", bmpfile(4, 2, 8, 1, {2, 5, 2, 6, 0, 0, 4, 7, 0, 1}, t256), {7, 7, 7, 7, 5, 5, 6, 6}},
        {"RLE8 absolute run padded to even", bmpfile(5, 1, 8, 1, {0, 3, 1, 2, 3, 0, 2, 9, 0, 1}, t256), {1, 2, 3, 9, 9}},
        {"RLE8 delta", bmpfile(4, 3, 8, 1, {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}, t256), {0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0}},
        {"RLE4 runs alternate nibbles", bmpfile(5, 1, 4, 2, {5, 0x12, 0, 1}, t16), {1, 2, 1, 2, 1}},
        {"RLE4 absolute run padded to even", bmpfile(5, 1, 4, 2, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, t16),
         {1, 2, 3, 4, 5}},
        {"RLE4 absolute run of 4", bmpfile(5, 1, 4, 2, {0, 4, 0xAB, 0xCD, 1, 0x30, 0, 1}, t16), {10, 11, 12, 13, 3}},
        // 16 and 32 bits: grey levels by the 24-bit rule (red 76, green 150, blue 28, white 254).
        {"16-bit 5-5-5 without masks", bmpfile(4, 1, 16, 0, le16s({0x7C00, 0x03E0, 0x001F, 0x7FFF})), {76, 150, 28, 254}},
        {"16-bit 5-6-5 bit fields", bmpfile(3, 1, 16, 3, le16s({0xF800, 0x07E0, 0xFFFF, 0}), {}, le32s({0xF800, 0x07E0, 0x1F})),
         {76, 150, 254}},
        {"32-bit without masks", bmpfile(2, 1, 32, 0, {0, 0, 255, 0, 255, 255, 255, 0}), {76, 254}},
        {"32-bit bit fields in a 108-byte header",
         bmpfile(2, 1, 32, 3, le32s({0x000000FF, 0x00FF0000}), {}, le32s({0xFF, 0xFF00, 0xFF0000}), 108), {76, 28}},
        {"32-bit 10-bit fields", bmpfile(2, 1, 32, 3, le32s({0x3FF00000, 0x000FFC00}), {}, le32s({0x3FF00000, 0xFFC00, 0x3FF})),
         {76, 150}},
        {"24-bit with a 124-byte header", bmpfile(1, 1, 24, 0, {0, 255, 0, 0}, {}, {}, 124), {150}},
        {"12-byte header, 8 bits", core(3, 2, 8, {1, 2, 3, 0, 4, 5, 6, 0}, table(256, 3)), {4, 5, 6, 1, 2, 3}},
        {"12-byte header, 4 bits", core(3, 1, 4, {0x12, 0x30, 0, 0}, table(16, 3)), {1, 2, 3}},
        {"12-byte header, 1 bit", core(10, 1, 1, {0x80, 0x40, 0, 0}, table(2, 3)), {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"12-byte header, 24 bits", core(1, 1, 24, {255, 0, 0, 0}), {28}},
        // Questionable: run-length data that stops short or reaches outside the picture.
        {"RLE8 runs stop short, no end marks", bmpfile(4, 2, 8, 1, {2, 5}, t256), {0, 0, 0, 0, 5, 5, 0, 0}},
        {"RLE8 without any data", bmpfile(2, 2, 8, 1, {}, t256), {0, 0, 0, 0}},
        {"RLE8 run past the row's end is cut", bmpfile(3, 2, 8, 1, {5, 4, 0, 0, 1, 8, 0, 1}, t256), {8, 0, 0, 4, 4, 4}},
        {"RLE8 absolute run cut by the file's end", bmpfile(4, 1, 8, 1, {0, 4, 1, 2}, t256), {1, 2, 0, 0}},
        {"RLE8 delta past the picture ends it", bmpfile(2, 2, 8, 1, {0, 2, 0, 5, 3, 3}, t256), {0, 0, 0, 0}},
        {"RLE8 rows past the height are dropped", bmpfile(1, 1, 8, 1, {1, 6, 0, 0, 1, 7, 0, 0, 1, 8}, t256), {6}},
        {"RLE8 stored top down", bmpfile(2, -2, 8, 1, {2, 1, 0, 0, 2, 2, 0, 1}, t256), {1, 1, 2, 2}},
        {"RLE4 odd run count", bmpfile(3, 1, 4, 2, {3, 0xAB}, t16), {10, 11, 10}},
        {"RLE4 absolute run cut by the file's end", bmpfile(4, 1, 4, 2, {0, 4, 0x12}, t16), {1, 2, 0, 0}},
        {"16-bit bit fields all zero", bmpfile(1, 1, 16, 3, le16s({0xFFFF, 0}), {}, le32s({0, 0, 0})), {0}},
        {"32-bit alpha byte is passed over", bmpfile(1, 1, 32, 0, {0, 0, 255, 0x80}), {76}},
        {"16-bit bit fields announced but missing: 5-5-5", bmpfile(2, 1, 16, 3, le16s({0x7C00, 0x03E0})), {76, 150}},
    };
    for (auto& c : cases) {
        uint8_t pal[768];
        const char* why = "";
        fmt_owned b(bmp_decode(c.file.data(), c.file.size(), pal, &why));
        // The reason is printed on failure, so why starts as an empty string that can be streamed
        // even if the decoder sets nothing.
        ASSERT_NE(b.b, nullptr) << c.what << ": " << why;
        EXPECT_EQ(fmt_pixels(b.b), c.pixels) << c.what;
    }
}

// The file stores blue first while the palette holds red first, each divided by 4. Entry 50 is
// 200, 204, 208 in the file and so 52, 51, 50 here. The grey ramp is the index divided by 4: 76
// gives 19. The RLE files have no pixel data at all, yet their tables must still be read.
TEST(BmpCollection, PalettesOfEachKindOfFile) {
    struct {
        const char* what;
        bytes_t file;
        std::vector<std::pair<int, bytes_t>> entries;  // palette entry -> 6-bit red, green, blue
    } cases[] = {
        {"RLE8 table", bmpfile(1, 1, 8, 1, {}, table(256, 4)), {{0, {2, 1, 0}}, {50, {52, 51, 50}}}},
        {"RLE4 table of 16", bmpfile(1, 1, 4, 2, {}, table(16, 4)), {{15, {17, 16, 15}}}},
        {"12-byte header: three-byte entries", core(1, 1, 8, {0, 0, 0, 0}, table(256, 3)),
         {{1, {3, 2, 1}}, {50, {52, 51, 50}}}},
        {"12-byte header, 1 bit without a table: black and white", core(8, 1, 1, {0, 0, 0, 0}),
         {{0, {0, 0, 0}}, {1, {63, 63, 63}}}},
        {"16 bits: the grey ramp", bmpfile(1, 1, 16, 0, {0, 0, 0, 0}), {{100, {25, 25, 25}}, {255, {63, 63, 63}}}},
        {"32 bits: the grey ramp", bmpfile(1, 1, 32, 3, {0, 0, 0, 0}, {}, le32s({0xFF, 0xFF00, 0xFF0000})),
         {{76, {19, 19, 19}}}},
    };
    for (auto& c : cases) {
        uint8_t pal[768];
        // No expected value is 42, so an entry the decoder leaves unwritten shows up as a
        // mismatch.
        memset(pal, 42, sizeof pal);
        fmt_owned b(bmp_decode(c.file.data(), c.file.size(), pal));
        ASSERT_NE(b.b, nullptr) << c.what;
        for (auto& e : c.entries) EXPECT_EQ(bytes_t(pal + 3 * e.first, pal + 3 * e.first + 3), e.second) << c.what << " " << e.first;
    }
}

TEST(BmpCollection, BadFilesAreRefusedWithTheirReason) {
    // Two rows of two 16-bit pixels take exactly 8 bytes, so losing one makes the last row
    // incomplete. Unlike run-length data, plain rows that stop short are refused.
    bytes_t cut16 = bmpfile(2, 2, 16, 0, bytes_t(8, 1));
    cut16.resize(cut16.size() - 1);
    bytes_t far = bmpfile(2, 2, 8, 1, {}, table(256, 4));
    // Byte 12 is the third byte of the offset, low byte first, so 0x10 adds 0x100000 to it.
    // Run-length data may be empty, but its offset must lie within the file.
    far[12] = 0x10;  // pixel data offset beyond the file
    // The pixels are said to start after the masks, but the file ends in them.
    bytes_t masks_cut = bmpfile(1, 1, 16, 3, {}, {}, le32s({0xF800, 0x7E0, 0x1F}));
    // The whole file is 14 + 40 + 12 = 66 bytes. Sixty leave the red mask and half of the green
    // one, which is refused, whereas masks left out entirely fall back to 5-5-5.
    masks_cut.resize(60);
    bytes_t cutcore = core(1, 1, 8, {});
    // One byte less than the 14 + 12 bytes of the two headers; the file size field still says 26.
    cutcore.resize(25);
    // The meaning of a compression number depends on the header's size: 3 is bit fields and 4 is
    // JPEG after 40 bytes, but Huffman and RLE24 after 64.
    struct {
        const char* what;
        bytes_t file;
        // The text is compared in full, so rewording a message in the decoder means changing it
        // here too.
        const char* why;
    } cases[] = {
        {"JPEG inside", bmpfile(2, 2, 0, 4, {}), "unsupported compression (JPEG)"},
        {"PNG inside", bmpfile(2, 2, 0, 5, {}), "unsupported compression (PNG)"},
        {"alpha bit fields", bmpfile(2, 2, 32, 6, {}), "unsupported compression (6)"},
        {"CMYK", bmpfile(2, 2, 32, 11, {}), "unsupported compression (11)"},
        {"RLE8 with 4 bits", bmpfile(2, 2, 4, 1, {}), "RLE8 with 4 bits per pixel"},
        {"RLE4 with 8 bits", bmpfile(2, 2, 8, 2, {}), "RLE4 with 8 bits per pixel"},
        {"bit fields with 8 bits", bmpfile(2, 2, 8, 3, {}), "bit fields with 8 bits per pixel"},
        {"bit field masks cut short", masks_cut, "bit field masks cut short"},
        {"second OS/2 header, Huffman", bmpfile(2, 2, 1, 3, {}, {}, {}, 64), "unsupported compression (Huffman)"},
        {"second OS/2 header, 24-bit runs", bmpfile(2, 2, 24, 4, {}, {}, {}, 64), "unsupported compression (RLE24)"},
        {"header of 16 bytes", bmpfile(2, 2, 8, 0, {}, {}, {}, 16), "unsupported header (16 bytes)"},
        {"12-byte header cut short", cutcore, "header too short"},
        {"12-byte header, 2 bits", core(4, 1, 2, {0, 0, 0, 0}), "unsupported depth (2 bits)"},
        {"12-byte header, no width", core(0, 1, 8, {}), "no pixels (size 0x1)"},
        {"RLE8 data offset past the end", far, "pixel data cut short"},
        {"16-bit rows cut short", cut16, "pixel data cut short"},
    };
    for (auto& c : cases) {
        uint8_t pal[768];
        // Starting from null makes a refusal without a reason fail the text comparison, since null
        // equals no string.
        const char* why = nullptr;
        fmt_owned b(bmp_decode(c.file.data(), c.file.size(), pal, &why));
        // These checks do not stop the loop, so one run reports every file that is wrongly
        // accepted or has the wrong reason.
        EXPECT_EQ(b.b, nullptr) << c.what;
        EXPECT_STREQ(why, c.why) << c.what;
    }
}
