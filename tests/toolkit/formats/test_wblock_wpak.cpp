// BLK and PAK files: exact bytes, packets, round trips, damaged files.
#include "tests/toolkit/formats/fmt_helpers.h"
#include "toolkit/formats/wblock.h"
#include "toolkit/formats/wpak.h"

namespace {

// Encodes one row on its own, so the result holds packets only, without the size in front or the
// end packet that pak_encode adds around the rows.
bytes_t pak_row(const bytes_t& row) {
    byte_writer w;
    pak_encode_row(w, row.data(), int32_t(row.size()));
    return w.out;
}

bytes_t repeat(size_t n, uint8_t v) { return bytes_t(n, v); }

// Odd places hold 1 and even places hold 2 to 201, so the row starts 2, 1, 3, 1, 4 and no two
// neighbours are equal. No run can form, which forces literal packets.
bytes_t distinct(size_t n) {
    bytes_t r(n);
    for (size_t i = 0; i < n; i++) r[i] = uint8_t(i % 2 ? 1 : 2 + (i / 2) % 200);
    return r;
}

}  // namespace

// A packet is a count and a colour, or 0, a count and that many literal pixels. The first row
// splits into 0 2 1 2 (two literals), 3 3 (three 3s) and 1 4, because a lone pixel is written as a
// run of one.
TEST(Pak, RowPackets) {
    struct { bytes_t row, packets; } cases[] = {
        {{1, 2, 3, 3, 3, 4}, {0, 2, 1, 2, 3, 3, 1, 4}},
        {{7}, {1, 7}},
        {{1, 2}, {0, 2, 1, 2}},
        {{5, 5}, {2, 5}},
        {{1, 2, 2}, {1, 1, 2, 2}},  // a pixel that starts a run never joins a literal
        {repeat(256, 9), {255, 9, 1, 9}},
        {repeat(257, 9), {255, 9, 2, 9}},
    };
    for (auto& c : cases) EXPECT_EQ(pak_row(c.row), c.packets) << c.row.size();

    // 300 pixels, no equal neighbours: literal packets of 255 and 45.
    bytes_t row = distinct(300);
    // The count is a single byte, so a literal packet holds at most 255 pixels and the other 45
    // need a packet of their own.
    bytes_t want = {0, 255};
    want.insert(want.end(), row.begin(), row.begin() + 255);
    want.push_back(0);
    want.push_back(45);
    want.insert(want.end(), row.begin() + 255, row.end());
    EXPECT_EQ(pak_row(row), want);
}

TEST(Pak, FileLayout) {
    zep_temp_dir dir;
    fmt_owned one(fmt_block(1, 1, [](int, int) { return 77; }));
    ASSERT_EQ(wsavepak(dir.file("one.pak").c_str(), one.b), 0);
    // Width and height come first as 16-bit numbers, low byte first. Then 1 77 is the single pixel
    // and 0 1 the end packet.
    EXPECT_EQ(zep_test_read(dir.file("one.pak")), (bytes_t{1, 0, 1, 0, 1, 77, 0, 1}));

    // Two rows of one colour: a packet per row, even with the same colour.
    fmt_owned two(fmt_block(3, 2, [](int, int) { return 4; }));
    byte_writer w;
    pak_encode(w, two.b);
    // One run across both rows would have been 6 4; the encoder starts afresh at each row, hence 3
    // 4 twice.
    EXPECT_EQ(w.out, (bytes_t{3, 0, 2, 0, 3, 4, 3, 4, 0, 1}));
}

TEST(Pak, RoundTripsAndNullPackets) {
    struct { int w, h; } sizes[] = {{1, 1}, {320, 200}, {300, 3}, {2000, 2}, {7, 9}};
    for (auto& s : sizes) {
        // Row 0 alternates runs of 9 and of 0, while row 1 is mostly rising values, so one picture
        // exercises both kinds of packet.
        fmt_owned b(fmt_block(s.w, s.h, [](int x, int y) { return (x / 3 + y * 5) % 7 == 0 ? 9 : x * y; }));
        byte_writer w;
        pak_encode(w, b.b);
        fmt_owned back(pak_decode(w.out.data(), w.size()));
        ASSERT_NE(back.b, nullptr);
        EXPECT_EQ(wgetblockwidth(back.b), s.w);
        EXPECT_EQ(fmt_pixels(back.b), fmt_pixels(b.b)) << s.w << "x" << s.h;
    }
    // A 0 0 packet before the end packet changes nothing.
    bytes_t f = {2, 0, 1, 0, 2, 6, 0, 0, 0, 1};
    // The block is already full after the run 2 6. The literal count of 0 must copy nothing and
    // must not be taken for the end, which is 0 1.
    fmt_owned b(pak_decode(f.data(), f.size()));
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(fmt_pixels(b.b), (bytes_t{6, 6}));
}

TEST(Pak, DamagedFiles) {
    // A bad size gives no block: FF FF is -1 as a signed height, and 01 40 is 0x4001, or 16385.
    // Bad packets still give one, with writes stopped at the block's last pixel and unreached
    // pixels left 0. So a run of 200 on a 2x1 picture leaves 3 3.
    struct { const char* what; bytes_t file; bool block; bytes_t pixels; } cases[] = {
        {"too short for the size", {2, 0}, false, {}},
        {"zero width", {0, 0, 1, 0, 0, 1}, false, {}},
        {"negative height", {1, 0, 0xFF, 0xFF, 0, 1}, false, {}},
        {"beyond the limit", {0x01, 0x40, 1, 0, 0, 1}, false, {}},
        {"run past the block", {2, 0, 1, 0, 200, 3, 0, 1}, true, {3, 3}},
        {"literal past the block", {2, 0, 1, 0, 0, 5, 1, 2, 3, 4, 5, 0, 1}, true, {1, 2}},
        {"literal past the file", {3, 0, 1, 0, 0, 9, 1, 2}, true, {1, 2, 0}},
        {"no end packet", {3, 0, 1, 0, 1, 8}, true, {8, 0, 0}},
        {"odd trailing byte", {3, 0, 1, 0, 2, 8, 1}, true, {8, 8, 0}},
    };
    for (auto& c : cases) {
        fmt_owned b(pak_decode(c.file.data(), c.file.size()));
        // The assertion ends the whole test at the first wrong case, and the pixels are compared
        // only where a block exists.
        ASSERT_EQ(b.b != nullptr, c.block) << c.what;
        if (b.b) { EXPECT_EQ(fmt_pixels(b.b), c.pixels) << c.what; }
    }
}

TEST(Blk, FileLayoutAndRoundTrip) {
    zep_temp_dir dir;
    fmt_owned b(fmt_block(320, 200, [](int x, int y) { return x + y; }));
    std::string name = dir.file("pic.blk");
    ASSERT_EQ(wsaveblock(name.c_str(), b.b), 0);
    bytes_t f = zep_test_read(name);
    // Four bytes of size and 320 * 200 = 64000 pixels. The width 320 is 0x0140, stored as 40 01.
    ASSERT_EQ(f.size(), 64004u);
    EXPECT_EQ(bytes_t(f.begin(), f.begin() + 4), (bytes_t{0x40, 0x01, 0xC8, 0x00}));
    fmt_owned back(wloadblock(name.c_str()));
    ASSERT_NE(back.b, nullptr);
    EXPECT_EQ(fmt_pixels(back.b), fmt_pixels(b.b));
    EXPECT_EQ(wloadblock(dir.file("missing.blk").c_str()), nullptr);
}

TEST(Blk, DamagedFiles) {
    // The size must be complete and in range, but the pixel count need not match it: 2x2 with
    // three bytes gives 5 6 7 0, and 1x1 with three bytes keeps just the 5.
    struct { const char* what; bytes_t file; bool block; bytes_t pixels; } cases[] = {
        {"empty", {}, false, {}},
        {"three bytes", {1, 0, 1}, false, {}},
        {"zero height", {1, 0, 0, 0}, false, {}},
        {"negative width", {0xFE, 0xFF, 1, 0}, false, {}},
        {"beyond the limit", {1, 0, 0x01, 0x40}, false, {}},
        {"cut short: the rest is 0", {2, 0, 2, 0, 5, 6, 7}, true, {5, 6, 7, 0}},
        {"extra bytes ignored", {1, 0, 1, 0, 5, 6, 7}, true, {5}},
    };
    for (auto& c : cases) {
        fmt_owned b(blk_decode(c.file.data(), c.file.size()));
        ASSERT_EQ(b.b != nullptr, c.block) << c.what;
        if (b.b) { EXPECT_EQ(fmt_pixels(b.b), c.pixels) << c.what; }
    }
}

// A BLK file read whole becomes the block itself only when it is exactly
// one picture; anything else is left to the decoder.
TEST(Blk, AFileThatIsExactlyABlockIsAdopted) {
    struct {
        const char* what;
        bytes_t file;
        bool adopted;
    } cases[] = {
        {"2x3, exact", {2, 0, 3, 0, 1, 2, 3, 4, 5, 6}, true},
        {"one pixel short", {2, 0, 3, 0, 1, 2, 3, 4, 5}, false},
        {"one byte more", {2, 0, 3, 0, 1, 2, 3, 4, 5, 6, 7}, false},
        {"zero width", {0, 0, 3, 0}, false},
        {"negative height", {1, 0, 0xFF, 0xFF, 1}, false},
        {"header cut short", {2, 0, 3}, false},
    };
    for (auto& c : cases) {
        // The buffer has one byte more than the file, set to 0 below, because the comparison with
        // the decoder's block reads size + 1 bytes: 11 for the 2x3 picture.
        uint8_t* buf = static_cast<uint8_t*>(malloc(c.file.size() + 1));
        memcpy(buf, c.file.data(), c.file.size());
        buf[c.file.size()] = 0;
        block b = blk_adopt(buf, c.file.size());
        EXPECT_EQ(b != nullptr, c.adopted) << c.what;
        if (b) {
            // Adopting makes no copy: the block is the very buffer passed in.
            EXPECT_EQ(b, buf) << c.what;
            // The same block the decoder gives.
            block d = blk_decode(c.file.data(), c.file.size());
            ASSERT_NE(d, nullptr) << c.what;
            EXPECT_EQ(memcmp(b, d, c.file.size() + 1), 0) << c.what;
            wfreeblock(d);
        }
        // One free serves both outcomes. An adopted b is buf itself, so freeing it as well would
        // free the memory twice; a refused buffer still belongs to the caller. The decoder's block
        // d is separate and is released above.
        free(buf);
    }
}
