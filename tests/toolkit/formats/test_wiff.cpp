// IFF files: ByteRun1, plane conversion, chunk walking, the written layout, damage.
#include "tests/toolkit/formats/fmt_helpers.h"
#include "toolkit/formats/wiff.h"

namespace {

bytes_t runs(const bytes_t& row) {
    byte_writer w;
    writeline(w, row.data(), int32_t(row.size()));
    return w.out;
}

void chunk(bytes_t& f, const char* id, const bytes_t& data) {
    fmt_puts(f, id);
    fmt_put32be(f, uint32_t(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    if (data.size() & 1) f.push_back(0);
}

bytes_t bmhd(uint16_t w, uint16_t h, uint8_t planes, uint8_t compression, uint8_t masking = 0) {
    iff_bmhd hd = {};
    hd.width = w;
    hd.height = h;
    hd.planes = planes;
    hd.compression = compression;
    hd.masking = masking;
    bytes_t d(IFF_BMHD_SIZE);
    bmhd_write(hd, d.data());
    return d;
}

bytes_t form(const char* type, const bytes_t& chunks, const char* group = "FORM") {
    bytes_t f;
    fmt_puts(f, group);
    fmt_put32be(f, uint32_t(chunks.size() + 4));
    fmt_puts(f, type);
    f.insert(f.end(), chunks.begin(), chunks.end());
    return f;
}

// One "ILBM" row of the pixels: a plane line per plane.
bytes_t planar_row(const bytes_t& px, int planes) {
    size_t linelen = 2 * ((px.size() + 15) / 16);
    bytes_t row(linelen * size_t(planes), 0);
    for (int p = 0; p < planes; p++)
        for (size_t x = 0; x < px.size(); x++)
            if (px[x] & (1 << p)) row[size_t(p) * linelen + x / 8] |= uint8_t(0x80 >> (x % 8));
    return row;
}

}  // namespace

TEST(Iff, ByteRun1) {
    struct { bytes_t row, coded; } cases[] = {
        {{1, 2, 2, 2, 3}, {0x00, 1, 0xFE, 2, 0x00, 3}},
        {{5, 5}, {0xFF, 5}},
        {bytes_t(128, 7), {0x81, 7}},
        {{4}, {0x00, 4}},
        {{1, 2}, {0x00, 1, 0x00, 2}},  // odd length: the literal packet split in two
        // Odd: the last literal packet of two or more bytes is the one split.
        {{1, 2, 3, 3, 3, 4, 5, 6}, {0x01, 1, 2, 0xFE, 3, 0x01, 4, 5, 0x00, 6}},
        {{1, 2, 7, 7, 4}, {0x00, 1, 0x00, 2, 0xFF, 7, 0x00, 4}},
        {{9, 9, 1, 2, 3}, {0xFF, 9, 0x02, 1, 2, 3}},  // even already: as it was
    };
    for (auto& c : cases) {
        EXPECT_EQ(runs(c.row), c.coded);
        bytes_t back(c.row.size());
        byte_reader r(c.coded);
        EXPECT_EQ(readline(back.data(), r, int32_t(back.size())), int32_t(back.size()));
        EXPECT_EQ(back, c.row);
    }
    // 128 literals become a literal run of 127 and one of 1.
    bytes_t lit(128);
    for (int i = 0; i < 128; i++) lit[size_t(i)] = uint8_t(i);
    bytes_t coded = runs(lit);
    ASSERT_EQ(coded.size(), 130u);
    EXPECT_EQ(coded[0], 126);
    EXPECT_EQ(coded[128], 0);
    EXPECT_EQ(coded[129], 127);
    // Control byte 128 is skipped; a run past the length is reported as produced.
    bytes_t skip = {0x80, 0xFD, 9};
    byte_reader r(skip);
    bytes_t out(4);
    EXPECT_EQ(readline(out.data(), r, 4), 4);
    EXPECT_EQ(out, bytes_t(4, 9));
    bytes_t over = {0xFB, 9};
    byte_reader r2(over);
    EXPECT_EQ(readline(out.data(), r2, 4), 6);
}

TEST(Iff, PlanesAndRowLengths) {
    // 320 wide with 4 planes: rows of 160 bytes; a 48-byte CMAP fills 0-15, the rest divided by 4.
    bytes_t px(320);
    for (size_t x = 0; x < 320; x++) px[x] = uint8_t((x / 3) % 16);
    bytes_t body;
    for (int y = 0; y < 2; y++) {
        bytes_t row = planar_row(px, 4);
        ASSERT_EQ(row.size(), 160u);
        body.insert(body.end(), row.begin(), row.end());
    }
    bytes_t chunks;
    chunk(chunks, "BMHD", bmhd(320, 2, 4, 0));
    bytes_t cmap(48);
    for (int i = 0; i < 48; i++) cmap[size_t(i)] = uint8_t(i * 5);
    chunk(chunks, "CMAP", cmap);
    chunk(chunks, "BODY", body);
    bytes_t f = form("ILBM", chunks);
    uint8_t pal[768];
    memset(pal, 200, sizeof pal);
    fmt_owned b(iff_decode(f.data(), f.size(), pal));
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(fi.rowlen, 160);
    EXPECT_EQ(bytes_t(wblockpixels(b.b), wblockpixels(b.b) + 320), px);
    EXPECT_EQ(pal[47], 47 * 5 / 4);
    EXPECT_EQ(pal[48], 50);

    // 24 wide with 8 planes: plane lines of 4 bytes, rows of 32.
    bytes_t px8(24);
    for (size_t x = 0; x < 24; x++) px8[x] = uint8_t(x * 11);
    chunks.clear();
    chunk(chunks, "BMHD", bmhd(24, 1, 8, 1));
    bytes_t row = planar_row(px8, 8);
    ASSERT_EQ(row.size(), 32u);
    byte_writer w;
    writeline(w, row.data(), 32);
    chunk(chunks, "BODY", w.out);
    f = form("ILBM", chunks);
    fmt_owned b8(iff_decode(f.data(), f.size(), pal));
    ASSERT_NE(b8.b, nullptr);
    EXPECT_EQ(fi.rowlen, 32);
    EXPECT_EQ(fmt_pixels(b8.b), px8);
}

TEST(Iff, PbmRowsAndPlaneCount) {
    // 8 planes: bytes taken as they are; 4 planes: the row goes through the plane conversion.
    bytes_t row = {0x80, 0x00, 3, 4};
    for (int planes : {8, 4}) {
        bytes_t chunks;
        chunk(chunks, "BMHD", bmhd(4, 1, uint8_t(planes), 0));
        chunk(chunks, "BODY", row);
        bytes_t f = form("PBM ", chunks);
        uint8_t pal[768];
        fmt_owned b(iff_decode(f.data(), f.size(), pal));
        ASSERT_NE(b.b, nullptr) << planes;
        if (planes == 8) {
            EXPECT_EQ(fmt_pixels(b.b), row);
        } else {
            // Plane lines of 2 bytes: plane 0 = 80 00, plane 1 = 03 04, planes 2-3 past the row are 0.
            EXPECT_EQ(fmt_pixels(b.b), (bytes_t{1, 0, 0, 0}));
        }
    }
}

TEST(Iff, ChunkWalking) {
    uint8_t pal[768];
    // A CMAP of 1536 bytes fills all entries from its first 768; the chunk after it is found.
    bytes_t chunks;
    chunk(chunks, "BMHD", bmhd(2, 1, 8, 0));
    bytes_t big(1536, 0);
    for (int i = 0; i < 768; i++) big[size_t(i)] = uint8_t(i);
    big[768] = 255;
    chunk(chunks, "CMAP", big);
    chunk(chunks, "ANNO", {'h', 'i', '!'});  // odd length: its pad byte is passed over
    chunk(chunks, "BODY", {6, 7});
    bytes_t f = form("PBM ", chunks);
    fmt_owned b(iff_decode(f.data(), f.size(), pal));
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(fmt_pixels(b.b), (bytes_t{6, 7}));
    EXPECT_EQ(pal[255], 63);
    EXPECT_EQ(pal[767], 255 / 4);

    // An odd-length CMAP reads its own bytes, not the pad.
    chunks.clear();
    chunk(chunks, "BMHD", bmhd(1, 1, 8, 0));
    chunk(chunks, "CMAP", {8, 12, 16, 20, 24, 28, 32, 36, 40});
    chunk(chunks, "BODY", {1});
    f = form("PBM ", chunks);
    memset(pal, 0, sizeof pal);
    pal[9] = 44;
    fmt_owned c(iff_decode(f.data(), f.size(), pal));
    ASSERT_NE(c.b, nullptr);
    EXPECT_EQ(pal[8], 10);
    EXPECT_EQ(pal[9], 11);  // untouched by the pad byte, then divided by 4

    // LIST and CAT groups: the nested FORM is skipped and no picture is found.
    bytes_t inner = form("PBM ", chunks);
    bytes_t nested;
    chunk(nested, "FORM", bytes_t(inner.begin() + 8, inner.end()));
    for (const char* g : {"LIST", "CAT "}) {
        bytes_t group = form("PBM ", nested, g);
        EXPECT_EQ(iff_decode(group.data(), group.size(), pal), nullptr) << g;
    }
}

TEST(Iff, MaskPlaneIsPassedOver) {
    bytes_t px = {1, 2, 3};
    bytes_t row = planar_row(px, 2);
    row.insert(row.end(), {0xFF, 0xFF});  // the mask plane line
    bytes_t chunks;
    chunk(chunks, "BMHD", bmhd(3, 2, 2, 0, 1));
    bytes_t body = row;
    body.insert(body.end(), row.begin(), row.end());
    chunk(chunks, "BODY", body);
    bytes_t f = form("ILBM", chunks);
    uint8_t pal[768];
    fmt_owned b(iff_decode(f.data(), f.size(), pal));
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(fmt_pixels(b.b), (bytes_t{1, 2, 3, 1, 2, 3}));
}

TEST(Iff, WrittenLayoutAndRoundTrip) {
    zep_temp_dir dir;
    fmt_owned b(fmt_block(5, 2, [](int x, int y) { return y ? 9 : x; }));
    bytes_t pal = fmt_palette();
    std::string name = dir.file("pic.lbm");
    ASSERT_EQ(wsaveiff(name.c_str(), b.b, pal.data()), 0);
    bytes_t f = zep_test_read(name);
    bytes_t want, chunks;
    iff_bmhd hd = {};
    hd.width = 5;
    hd.height = 2;
    hd.planes = 8;
    hd.compression = 1;
    hd.pagewidth = 5;
    hd.pageheight = 2;
    bytes_t h(IFF_BMHD_SIZE);
    bmhd_write(hd, h.data());
    EXPECT_EQ(h, (bytes_t{0, 5, 0, 2, 0, 0, 0, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 5, 0, 2}));
    chunk(chunks, "BMHD", h);
    bytes_t cmap(768);
    for (int i = 0; i < 768; i++) cmap[size_t(i)] = uint8_t(pal[size_t(i)] * 4);
    chunk(chunks, "CMAP", cmap);
    // Row 0 is five literals, row 1 one run of five.
    chunk(chunks, "BODY", {0x04, 0, 1, 2, 3, 4, 0xFC, 9});
    want = form("PBM ", chunks);
    EXPECT_EQ(f.size(), 832u);
    EXPECT_EQ(f, want);

    uint8_t pal2[768];
    fmt_owned back(wloadiff(name.c_str(), pal2));
    ASSERT_NE(back.b, nullptr);
    EXPECT_EQ(fmt_pixels(back.b), fmt_pixels(b.b));
    EXPECT_EQ(bytes_t(pal2, pal2 + 768), pal);
    EXPECT_EQ(wsaveiff("/dev/full", b.b, pal.data()), 1);

    // Helpers.
    EXPECT_EQ(motr2intl(0x11223344u), 0x44332211u);
    EXPECT_EQ(motr2inti(0x1122), 0x2211);
    byte_writer w;
    fputlong(0x01020304u, w);
    fputword(0x0506, w);
    EXPECT_EQ(w.out, (bytes_t{1, 2, 3, 4, 5, 6}));
}

TEST(Iff, RefusedAndDamagedFiles) {
    auto pic = [](const bytes_t& head, const bytes_t& body, const char* type = "PBM ") {
        bytes_t chunks;
        if (!head.empty()) chunk(chunks, "BMHD", head);
        chunk(chunks, "BODY", body);
        return form(type, chunks);
    };
    bytes_t nine = {9, 9, 9, 9};
    bytes_t shortcmap = form("PBM ", {'C', 'M', 'A', 'P', 0, 0, 0, 48, 1, 2, 3});
    struct { const char* what; bytes_t file; } cases[] = {
        {"empty", {}},
        {"not a group", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'P', 'B', 'M', ' '}},
        {"no BODY", form("PBM ", {'B', 'M', 'H', 'D', 0, 0, 0, 20})},
        {"BMHD cut short", form("PBM ", {'B', 'M', 'H', 'D', 0, 0, 0, 4, 0, 2, 0, 2})},
        {"CMAP cut short", shortcmap},
        {"BODY before BMHD", pic({}, nine)},
        {"zero width", pic(bmhd(0, 2, 8, 0), nine)},
        {"beyond the limit", pic(bmhd(16385, 1, 8, 0), nine)},
        {"nine planes", pic(bmhd(2, 2, 9, 0), nine, "ILBM")},
        {"no planes", pic(bmhd(2, 2, 0, 0), nine)},
        {"rows cut short", pic(bmhd(2, 3, 8, 0), nine)},
        {"run past the row", pic(bmhd(2, 2, 8, 1), {0xFD, 1, 0xFF, 2})},
        {"literal past the file", pic(bmhd(2, 2, 8, 1), {0x05, 1, 2})},
        {"chunk length beyond the file", form("PBM ", {'A', 'N', 'N', 'O', 0x7F, 0xFF, 0xFF, 0xFF, 1})},
    };
    for (auto& c : cases) {
        uint8_t pal[768] = {};
        fmt_owned b(iff_decode(c.file.data(), c.file.size(), pal));
        EXPECT_EQ(b.b, nullptr) << c.what;
    }
    uint8_t pal[768];
    EXPECT_EQ(wloadiff("/nonexistent/dir/a.lbm", pal), nullptr);
}
