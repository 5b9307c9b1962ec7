// PCX and CEL files: header bytes, line coding, palettes, the shared header
// record, pictures from other writers, damaged files.
#include "tests/toolkit/formats/fmt_helpers.h"
#include "toolkit/formats/wcel.h"
#include "toolkit/formats/wpcx.h"

namespace {

bytes_t pcx_line(const bytes_t& px) {
    byte_writer w;
    writepcxline(px.data(), w, int32_t(px.size()));
    return w.out;
}

// A PCX file by hand: header fields, encoded data, marker and palette bytes.
bytes_t pcx_file(uint16_t w, uint16_t h, uint16_t bpl, uint8_t planes, const bytes_t& data, uint8_t palbyte = 8) {
    // Fields not set here keep the template's values. The header holds the last column and row,
    // not the size, so a width of 320 is stored as 319. A width of 0 wraps to 65535, which the
    // refusal test uses for its row with the maximum below the minimum.
    pcc_header hd = pcx_template;
    hd.xmax = uint16_t(w - 1);
    hd.ymax = uint16_t(h - 1);
    hd.bytesperline = bpl;
    hd.planes = planes;
    bytes_t f(PCX_HEADER_SIZE);
    pcx_header_write(hd, f.data());
    f.insert(f.end(), data.begin(), data.end());
    // The marker byte 12 stands right before the 768 palette bytes. The default 8 reads back as a
    // component of 2, since file bytes are divided by 4.
    f.push_back(12);
    f.insert(f.end(), 768, palbyte);
    return f;
}

}  // namespace

// A count covers the pixels that equal their right neighbour, so the last pixel of a run is coded
// apart: 5, 5, 5, 7 gives a count of 2 with colour 5, then a plain 5 and a 7. Counts stop at 63,
// so 64 equal pixels become 0xFF, 5 and one plain 5. A single pixel of 192 or more looks like a
// count byte and needs a count of 1 before it.
TEST(Pcx, LineCoding) {
    bytes_t run64(64, 5);
    struct { bytes_t px, coded; } cases[] = {
        {{5, 5, 5, 7}, {0xC2, 5, 5, 7}},
        {{5, 5}, {0xC1, 5, 5}},
        {{200}, {0xC1, 200}},
        {{191, 192}, {191, 0xC1, 192}},
        {run64, {0xFF, 5, 5}},
        {{1, 2, 9, 9}, {1, 2, 0xC1, 9, 9}},  // last two equal: count 1, colour, colour
    };
    for (auto& c : cases) {
        EXPECT_EQ(pcx_line(c.px), c.coded);
        bytes_t back(c.px.size());
        byte_reader r(c.coded);
        EXPECT_EQ(readpcxline(back.data(), r, int32_t(back.size())), int32_t(back.size()));
        EXPECT_EQ(back, c.px);
        // Codes left over here would shift the start of the next line in a whole picture.
        EXPECT_EQ(r.remaining(), 0u);
    }
    // A count reaching past the line's end is dropped; the next line starts
    // with the next byte.
    bytes_t coded = {0xC5, 3, 7};
    // 0xC5 asks for five pixels of 3, but the line has room for two; the other three must not
    // spill into the next line.
    byte_reader r(coded);
    bytes_t line(2);
    readpcxline(line.data(), r, 2);
    EXPECT_EQ(line, (bytes_t{3, 3}));
    readpcxline(line.data(), r, 1);
    EXPECT_EQ(line[0], 7);
}

TEST(Pcx, HeaderBytesAndRecord) {
    // Encoding takes fields from this shared record and decoding changes it, so the test sets it
    // first and puts the template back at the end. Otherwise the results would depend on which
    // tests ran before.
    pccHeader = pcx_template;
    fmt_owned b(fmt_block(320, 200, [](int x, int) { return x; }));
    bytes_t pal = fmt_palette();
    byte_writer w;
    pcx_encode(w, b.b, pal.data());
    bytes_t start(w.out.begin(), w.out.begin() + 12);
    // Words are stored low byte first: 0x3F, 0x01 is 319 and 0xC7, 0x00 is 199, the last column
    // and row of a 320 by 200 picture.
    EXPECT_EQ(start, (bytes_t{0x0A, 0x05, 0x01, 0x08, 0, 0, 0, 0, 0x3F, 0x01, 0xC7, 0x00}));
    EXPECT_EQ(w.out[64], 0x13);
    EXPECT_EQ(w.out[65], 1);
    EXPECT_EQ(w.out[66] | (w.out[67] << 8), 320);
    // Marker and palette at the end, components times 4.
    size_t p = w.size() - 769;
    EXPECT_EQ(w.out[p], 12);
    EXPECT_EQ(w.out[p + 1], pal[0] * 4);
    EXPECT_EQ(w.out[w.size() - 1], pal[767] * 4);

    // Reading a file whose horizontal resolution is 300 carries it into the next save.
    bytes_t f = pcx_file(1, 1, 1, 1, {4});
    f[12] = 300 & 255;
    f[13] = 300 >> 8;
    uint8_t pal2[768];
    fmt_owned one(pcx_decode(f.data(), f.size(), pal2));
    ASSERT_NE(one.b, nullptr);
    byte_writer w2;
    // This encodes the 320 by 200 block, not the picture just decoded, so the 300 can only have
    // come through the shared record.
    pcx_encode(w2, b.b, pal.data());
    EXPECT_EQ(w2.out[12] | (w2.out[13] << 8), 300);
    pccHeader = pcx_template;
}

TEST(Pcx, PaletteComponents) {
    // File byte 255 reads as 63, 3 as 0; a component of 63 is written as 252.
    uint8_t pal[768];
    bytes_t f = pcx_file(1, 1, 1, 1, {4}, 255);
    f[f.size() - 768] = 3;
    fmt_owned b(pcx_decode(f.data(), f.size(), pal));
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(pal[0], 0);
    EXPECT_EQ(pal[1], 63);
    bytes_t p63(768, 63);
    byte_writer w;
    pcx_encode(w, b.b, p63.data());
    EXPECT_EQ(w.out.back(), 252);
}

TEST(Pcx, RoundTripThroughFile) {
    zep_temp_dir dir;
    struct { int w, h; } sizes[] = {{320, 200}, {1, 1}, {3, 5}, {1000, 2}};
    for (auto& s : sizes) {
        // The first term holds for seven columns and every fifth column adds 1, so the lines mix
        // short runs with single pixels.
        fmt_owned b(fmt_block(s.w, s.h, [](int x, int y) { return (x / 7) * 3 + y * 200 + (x % 5 == 0); }));
        bytes_t pal = fmt_palette();
        std::string name = dir.file("pic.pcx");
        ASSERT_EQ(wsavepcx(name.c_str(), b.b, pal.data()), 0);
        uint8_t pal2[768];
        fmt_owned back(wloadpcx(name.c_str(), pal2));
        ASSERT_NE(back.b, nullptr);
        EXPECT_EQ(wgetblockwidth(back.b), s.w);
        EXPECT_EQ(wgetblockheight(back.b), s.h);
        EXPECT_EQ(fmt_pixels(back.b), fmt_pixels(b.b));
        EXPECT_EQ(bytes_t(pal2, pal2 + 768), pal);
    }
}

TEST(Pcx, LinesPaddedBeyondTheWidth) {
    // Width 3 stored 4 bytes a line: each line decoded at 4 and cut to 3.
    bytes_t data = {1, 2, 3, 0, 4, 5, 6, 0};
    // Every byte is below 192 and so stands for one pixel. The fourth and eighth are padding;
    // decoding by the width alone would start the second line at the first padding byte.
    bytes_t f = pcx_file(3, 2, 4, 1, data);
    uint8_t pal[768];
    fmt_owned b(pcx_decode(f.data(), f.size(), pal));
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(fmt_pixels(b.b), (bytes_t{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(pal[0], 2);  // the palette is found after the padded lines
}

TEST(Pcx, RefusedAndDamagedFiles) {
    uint8_t pal[768];
    memset(pal, 42, sizeof pal);
    bytes_t good = pcx_file(2, 2, 2, 1, {0xC2, 9, 0xC2, 8});
    struct { const char* what; bytes_t file; bool block; } cases[] = {
        {"header cut short", bytes_t(good.begin(), good.begin() + 127), false},
        {"three planes", pcx_file(2, 2, 2, 3, {0xC2, 9}), false},
        {"maximum below minimum", pcx_file(0, 2, 2, 1, {}), false},
        {"beyond the limit", pcx_file(16385, 1, 2, 1, {}), false},
        {"data cut short", bytes_t(good.begin(), good.begin() + 130), true},
        {"no palette", bytes_t(good.begin(), good.begin() + 132), true},
    };
    // The refused rows come first because they check that the palette still holds 42, and the
    // accepted rows after them write to it. For the same reason it is filled with 42 again before
    // the two header checks below.
    for (auto& c : cases) {
        fmt_owned b(pcx_decode(c.file.data(), c.file.size(), pal));
        EXPECT_EQ(b.b != nullptr, c.block) << c.what;
        if (!c.block) {
            EXPECT_EQ(pal[0], 42) << c.what;
        }
    }
    bytes_t manu = good;
    // Byte 0 has to be 10 and byte 3, the bits per pixel, has to be 8; each copy breaks one of
    // them.
    manu[0] = 11;
    bytes_t depth = good;
    depth[3] = 4;
    memset(pal, 42, sizeof pal);
    EXPECT_EQ(pcx_decode(manu.data(), manu.size(), pal), nullptr);
    EXPECT_EQ(pcx_decode(depth.data(), depth.size(), pal), nullptr);
    EXPECT_EQ(pal[0], 42);

    // Short data leaves the rest of the picture and palette 0.
    bytes_t cut(good.begin(), good.begin() + 130);
    // The 130 bytes are the 128 of the header and one pair, 0xC2 and 9, which fills the first line
    // only.
    fmt_owned b(pcx_decode(cut.data(), cut.size(), pal));
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(fmt_pixels(b.b), (bytes_t{9, 9, 0, 0}));
    EXPECT_EQ(pal[0], 0);
}

TEST(Cel, LayoutAndRoundTrip) {
    zep_temp_dir dir;
    fmt_owned b(fmt_block(5, 3, [](int x, int y) { return x * 3 + y; }));
    bytes_t pal = fmt_palette();
    std::string name = dir.file("pic.cel");
    ASSERT_EQ(wsavecel(name.c_str(), b.b, pal.data()), 0);
    bytes_t f = zep_test_read(name);
    // 32 header bytes, 768 palette bytes and 5 * 3 pixels, stored uncoded at one byte each.
    ASSERT_EQ(f.size(), 800u + 15);
    bytes_t head = {0x19, 0x91, 5, 0, 3, 0, 0, 0, 0, 0, 8, 0, 15, 0, 0, 0};
    EXPECT_EQ(bytes_t(f.begin(), f.begin() + 16), head);
    EXPECT_EQ(bytes_t(f.begin() + 16, f.begin() + 32), bytes_t(16, 0));
    // Unlike in PCX, the components go into the file as they are, without the times 4.
    EXPECT_EQ(bytes_t(f.begin() + 32, f.begin() + 800), pal);
    uint8_t pal2[768];
    fmt_owned back(wloadcel(name.c_str(), pal2));
    ASSERT_NE(back.b, nullptr);
    EXPECT_EQ(fmt_pixels(back.b), fmt_pixels(b.b));
    EXPECT_EQ(bytes_t(pal2, pal2 + 768), pal);
}

TEST(Cel, RefusedAndDamagedFiles) {
    uint8_t pal[768];
    memset(pal, 42, sizeof pal);
    bytes_t good;
    fmt_put16(good, 0x9119);
    fmt_put16(good, 2);
    fmt_put16(good, 2);
    good.resize(32, 0);
    good.insert(good.end(), 768, 70);  // above 63: held at 63
    good.insert(good.end(), {1, 2, 3, 4});
    struct { const char* what; bytes_t file; bool block; } cases[] = {
        {"empty", {}, false},
        {"wrong signature", {0x19, 0x92, 1, 0, 1, 0}, false},
        {"zero width", {0x19, 0x91, 0, 0, 1, 0}, false},
        {"beyond the limit", {0x19, 0x91, 1, 0, 0x01, 0x40}, false},
    };
    for (auto& c : cases) {
        fmt_owned b(cel_decode(c.file.data(), c.file.size(), pal));
        EXPECT_EQ(b.b != nullptr, c.block) << c.what;
        EXPECT_EQ(pal[0], 42) << c.what;
    }
    bytes_t cut(good.begin(), good.end() - 2);
    fmt_owned b(cel_decode(cut.data(), cut.size(), pal));
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(fmt_pixels(b.b), (bytes_t{1, 2, 0, 0}));
    EXPECT_EQ(pal[0], 63);
}

TEST(PictureWriters, FullDiskIsAFailure) {
    fmt_owned b(fmt_block(4, 4, [](int x, int) { return x; }));
    bytes_t pal = fmt_palette();
    // On Linux every write to /dev/full fails for lack of space, while the path in the missing
    // directory already fails to open.
    EXPECT_EQ(wsavepcx("/dev/full", b.b, pal.data()), 1);
    EXPECT_EQ(wsavecel("/dev/full", b.b, pal.data()), 1);
    EXPECT_EQ(wsavepcx("/nonexistent/dir/a.pcx", b.b, pal.data()), 1);
    EXPECT_EQ(wloadpcx("/nonexistent/dir/a.pcx", pal.data()), nullptr);
    EXPECT_EQ(wloadcel("/nonexistent/dir/a.cel", pal.data()), nullptr);
}
