// BMP files: sizes, depths, colour tables, header sizes, row order, damage.
#include "tests/toolkit/formats/fmt_helpers.h"
#include "toolkit/formats/wbmp.h"

namespace {

// A BMP by hand: info header of infosize bytes, a table of the given BGRX
// entries, then rows as given (already padded, in file order).
bytes_t bmp_file(int32_t w, int32_t h, uint16_t bits, const bytes_t& table, const bytes_t& rows,
                 uint32_t infosize = 40, uint32_t compression = 0) {
    return bmpfile(w, h, bits, compression, rows, table, {}, infosize);
}

bytes_t grey_table(int n) {
    bytes_t t;
    for (int i = 0; i < n; i++) t.insert(t.end(), {uint8_t(i * 4), uint8_t(i * 4 + 1), uint8_t(i * 4 + 2), 0});
    return t;
}

}  // namespace

TEST(Bmp, WrittenSizesAndLayout) {
    bytes_t pal = fmt_palette();
    struct { int w, h; size_t size; } cases[] = {{320, 200, 65078}, {3, 2, 1086}, {4, 1, 1082}};
    for (auto& c : cases) {
        fmt_owned b(fmt_block(c.w, c.h, [](int x, int y) { return 1 + x + 10 * y; }));
        byte_writer w;
        bmp_encode(w, b.b, pal.data());
        EXPECT_EQ(w.size(), c.size);
        bmp_header h;
        bmp_header_read(w.out.data(), h);
        EXPECT_EQ(memcmp(h.signature, "BM", 2), 0);
        EXPECT_EQ(h.filesize, c.size);
        EXPECT_EQ(h.dataoffset, 1078u);
        EXPECT_EQ(h.infosize, 40u);
        EXPECT_EQ(h.width, c.w);
        EXPECT_EQ(h.height, c.h);
        EXPECT_EQ(h.planes, 1);
        EXPECT_EQ(h.bitcount, 8);
        EXPECT_EQ(h.compression, 0u);
        EXPECT_EQ(h.imagesize, uint32_t(c.w * c.h));
        EXPECT_EQ(h.colorsused, 0u);
    }
    // 3x2: bottom row first, each followed by one zero byte; table entries BGR0 times 4.
    fmt_owned b(fmt_block(3, 2, [](int x, int y) { return 1 + x + 10 * y; }));
    byte_writer w;
    bmp_encode(w, b.b, pal.data());
    EXPECT_EQ(bytes_t(w.out.begin() + 1078, w.out.end()), (bytes_t{11, 12, 13, 0, 1, 2, 3, 0}));
    EXPECT_EQ(bytes_t(w.out.begin() + 54 + 4 * 5, w.out.begin() + 58 + 4 * 5),
              (bytes_t{uint8_t(pal[17] * 4), uint8_t(pal[16] * 4), uint8_t(pal[15] * 4), 0}));
}

TEST(Bmp, RoundTripThroughFile) {
    zep_temp_dir dir;
    fmt_owned b(fmt_block(37, 11, [](int x, int y) { return x * y + 3; }));
    bytes_t pal = fmt_palette();
    std::string name = dir.file("pic.bmp");
    ASSERT_EQ(wsavebmp(name.c_str(), b.b, pal.data()), 0);
    uint8_t pal2[768];
    fmt_owned back(wloadbmp(name.c_str(), pal2));
    ASSERT_NE(back.b, nullptr);
    EXPECT_EQ(fmt_pixels(back.b), fmt_pixels(b.b));
    EXPECT_EQ(bytes_t(pal2, pal2 + 768), pal);
    EXPECT_EQ(wsavebmp("/dev/full", b.b, pal.data()), 1);
}

TEST(Bmp, Depths) {
    uint8_t pal[768];
    // 1 bit, 10 wide: 4 bytes a row; black and white.
    {
        bytes_t rows = {0xC0, 0x40, 0, 0, 0x81, 0x00, 0, 0};  // bottom row first
        bytes_t f = bmp_file(10, 2, 1, {}, rows);
        memset(pal, 9, sizeof pal);
        fmt_owned b(bmp_decode(f.data(), f.size(), pal));
        ASSERT_NE(b.b, nullptr);
        EXPECT_EQ(fmt_pixels(b.b), (bytes_t{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1}));
        EXPECT_EQ(bytes_t(pal, pal + 6), (bytes_t{0, 0, 0, 63, 63, 63}));
        EXPECT_EQ(pal[6], 9);
    }
    // 1 bit with a table of white then black reads with that table.
    {
        bytes_t f = bmp_file(8, 1, 1, {255, 255, 255, 0, 0, 0, 0, 0}, {0x0F, 0, 0, 0});
        fmt_owned b(bmp_decode(f.data(), f.size(), pal));
        ASSERT_NE(b.b, nullptr);
        EXPECT_EQ(fmt_pixels(b.b), (bytes_t{0, 0, 0, 0, 1, 1, 1, 1}));
        EXPECT_EQ(bytes_t(pal, pal + 6), (bytes_t{63, 63, 63, 0, 0, 0}));
    }
    // 4 bits, 3 wide: 4 bytes a row, only entries 0-15 change.
    {
        bytes_t f = bmp_file(3, 1, 4, grey_table(16), {0x1F, 0x20, 0, 0});
        memset(pal, 9, sizeof pal);
        fmt_owned b(bmp_decode(f.data(), f.size(), pal));
        ASSERT_NE(b.b, nullptr);
        EXPECT_EQ(fmt_pixels(b.b), (bytes_t{1, 15, 2}));
        EXPECT_EQ(pal[3 * 15], (15 * 4 + 2) / 4);  // red from the third byte
        EXPECT_EQ(pal[3 * 15 + 2], 15);            // blue from the first
        EXPECT_EQ(pal[3 * 16], 9);
    }
    // 24 bits become grey levels over a grey ramp.
    {
        bytes_t rows = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
        bytes_t f = bmp_file(4, 1, 24, {}, rows);
        fmt_owned b(bmp_decode(f.data(), f.size(), pal));
        ASSERT_NE(b.b, nullptr);
        EXPECT_EQ(fmt_pixels(b.b), (bytes_t{76, 150, 28, 254}));
        EXPECT_EQ(pal[3 * 100], 25);
        EXPECT_EQ(pal[3 * 255 + 1], 63);
    }
}

TEST(Bmp, ColourTableAndPixelOffset) {
    uint8_t pal[768];
    // 8 bits with 16 colours used: still 256 entries read, pixels found by the offset.
    {
        bytes_t f = bmp_file(2, 1, 8, grey_table(16), {7, 9, 0, 0});
        fmt_owned b(bmp_decode(f.data(), f.size(), pal));
        ASSERT_NE(b.b, nullptr);
        EXPECT_EQ(fmt_pixels(b.b), (bytes_t{7, 9}));
        EXPECT_EQ(pal[3 * 15 + 2], 15);
    }
    // Larger information headers: the table starts after the header's own size.
    for (uint32_t infosize : {108u, 124u}) {
        bytes_t f = bmp_file(2, 1, 8, grey_table(256), {7, 9, 0, 0}, infosize);
        fmt_owned b(bmp_decode(f.data(), f.size(), pal));
        ASSERT_NE(b.b, nullptr) << infosize;
        EXPECT_EQ(fmt_pixels(b.b), (bytes_t{7, 9}));
        EXPECT_EQ(pal[3 * 200], (200 * 4 + 2) / 4 % 64) << infosize;
        EXPECT_EQ(pal[3 * 1 + 2], 1) << infosize;
    }
    // Negative height: rows stored from the top.
    bytes_t f = bmp_file(1, -3, 8, grey_table(256), {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    fmt_owned b(bmp_decode(f.data(), f.size(), pal));
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(fmt_pixels(b.b), (bytes_t{1, 2, 3}));
    bytes_t up = bmp_file(1, 3, 8, grey_table(256), {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    fmt_owned c(bmp_decode(up.data(), up.size(), pal));
    ASSERT_NE(c.b, nullptr);
    EXPECT_EQ(fmt_pixels(c.b), (bytes_t{3, 2, 1}));
}

TEST(Bmp, RefusedAndDamagedFiles) {
    bytes_t good = bmp_file(2, 2, 8, grey_table(256), {1, 2, 0, 0, 3, 4, 0, 0});
    bytes_t sig = good;
    sig[1] = 'A';
    struct { const char* what; bytes_t file; bool palette_filled; } cases[] = {
        {"header cut short", bytes_t(good.begin(), good.begin() + 53), false},
        {"signature", sig, false},
        {"compression JPEG", bmp_file(2, 2, 8, grey_table(256), {}, 40, 4), false},
        {"run-length compression of 4 bits with 8", bmp_file(2, 2, 8, grey_table(256), {}, 40, 2), false},
        {"header of 20 bytes", bmp_file(2, 2, 8, grey_table(256), {}, 20), false},
        {"2 bits", bmp_file(2, 2, 2, {}, bytes_t(16, 1)), false},
        {"zero width", bmp_file(0, 2, 8, grey_table(256), {}), false},
        {"height beyond the limit", bmp_file(1, 16385, 8, grey_table(256), {}), false},
        {"most negative height", bmp_file(1, INT32_MIN, 8, grey_table(256), {}), false},
        {"negative width", bmp_file(-1, 1, 8, grey_table(256), {}), false},
        {"rows cut short", bytes_t(good.begin(), good.end() - 1), true},
    };
    for (auto& c : cases) {
        uint8_t pal[768];
        memset(pal, 42, sizeof pal);
        fmt_owned b(bmp_decode(c.file.data(), c.file.size(), pal));
        EXPECT_EQ(b.b, nullptr) << c.what;
        if (!c.palette_filled) {
            EXPECT_EQ(bytes_t(pal, pal + 7), (bytes_t{0, 0, 0, 63, 63, 63, 42})) << c.what;
        }
        EXPECT_EQ(pal[3 * 100] != 42, c.palette_filled) << c.what;
    }
    // An offset beyond the file.
    bytes_t far = good;
    far[10] = 0xFF;
    far[11] = 0xFF;
    far[12] = 0xFF;
    far[13] = 0x7F;
    uint8_t pal[768];
    EXPECT_EQ(bmp_decode(far.data(), far.size(), pal), nullptr);
    // A missing file still sets entries 0 and 1.
    memset(pal, 42, sizeof pal);
    EXPECT_EQ(wloadbmp("/nonexistent/dir/a.bmp", pal), nullptr);
    EXPECT_EQ(bytes_t(pal, pal + 7), (bytes_t{0, 0, 0, 63, 63, 63, 42}));
}
