// Every reader says why it refused a file, through the format table, in the
// words the editor's message box and zeptool show.
#include "tests/toolkit/formats/fmt_helpers.h"
#include "toolkit/formats/picture.h"
#include "toolkit/formats/wpictures.h"

namespace {

// A 128-byte PCX header: signature byte, depth, planes and picture corners.
bytes_t pcx_head(uint8_t manufacturer, uint8_t bits, uint8_t planes, uint16_t xmax, uint16_t ymax) {
    bytes_t h(128, 0);
    h[0] = manufacturer;
    h[1] = 5;
    h[2] = 1;
    h[3] = bits;
    h[8] = uint8_t(xmax);
    h[9] = uint8_t(xmax >> 8);
    h[10] = uint8_t(ymax);
    h[11] = uint8_t(ymax >> 8);
    h[65] = planes;
    h[66] = 4;
    return h;
}

// A 54-byte BMP header with a 40-byte information header.
bytes_t bmp_head(int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t infosize = 40,
                 uint32_t offset = 54) {
    bytes_t f = {'B', 'M'};
    fmt_put32(f, 0);
    fmt_put32(f, 0);
    fmt_put32(f, offset);
    fmt_put32(f, infosize);
    fmt_put32(f, uint32_t(w));
    fmt_put32(f, uint32_t(h));
    fmt_put16(f, 1);
    fmt_put16(f, bits);
    fmt_put32(f, compression);
    f.resize(54, 0);
    return f;
}

// An IFF file: "FORM", its length and the form type, then the chunks given.
bytes_t iff_form(const std::vector<std::pair<const char*, bytes_t>>& chunks, const char* group = "FORM") {
    bytes_t f;
    fmt_puts(f, group);
    fmt_put32be(f, 0);
    fmt_puts(f, "PBM ");
    for (auto& c : chunks) {
        fmt_puts(f, c.first);
        fmt_put32be(f, uint32_t(c.second.size()));
        f.insert(f.end(), c.second.begin(), c.second.end());
        if (c.second.size() & 1) f.push_back(0);
    }
    return f;
}

bytes_t bmhd(uint16_t w, uint16_t h, uint8_t planes, uint8_t compression) {
    bytes_t d;
    fmt_put16be(d, w);
    fmt_put16be(d, h);
    d.resize(8, 0);
    d.push_back(planes);
    d.push_back(0);
    d.push_back(compression);
    d.resize(20, 0);
    return d;
}

bytes_t le16s(std::initializer_list<uint16_t> v) {
    bytes_t b;
    for (uint16_t x : v) fmt_put16(b, x);
    return b;
}

}  // namespace

TEST(Refusals, EveryReaderSaysWhy) {
    bytes_t cel = le16s({0x9119, 0, 4});
    bytes_t iff_cut = iff_form({{"BMHD", bmhd(4, 2, 8, 0)}, {"BODY", {1, 2, 3, 4, 5}}});
    bytes_t iff_long_chunk = iff_form({{"BMHD", bmhd(4, 2, 8, 0)}});
    iff_long_chunk.insert(iff_long_chunk.end(), {'A', 'N', 'N', 'O', 0, 0, 1, 0, 'x'});
    bytes_t bmp_cut = bmp_head(4, 2, 8, 0, 40, 54 + 1024);
    bmp_cut.resize(54 + 1024 + 7, 0);
    struct {
        const char* what;
        const char* ext;
        bytes_t file;
        const char* why;
    } cases[] = {
        {"8 bytes of junk", "pcx", {'n', 'o', 't', ' ', 'o', 'u', 'r', 's'}, "header too short"},
        {"130 zero bytes", "pcx", bytes_t(130, 0), "bad signature (not a PCX file)"},
        {"4-bit PCX", "pcx", pcx_head(10, 4, 1, 7, 7), "unsupported depth (4-bit, 1 plane)"},
        {"1-bit PCX of 4 planes", "pcx", pcx_head(10, 1, 4, 7, 7), "unsupported depth (1-bit, 4 planes)"},
        {"PCX past the limit", "pcx", pcx_head(10, 8, 1, 16384, 0), "size 16385x1 past the limit"},
        {"PCX longest size", "pcx", pcx_head(10, 8, 1, 0xFFFF, 0xFFFF), "size 65536x65536 past the limit"},
        {"PCX 65536 wide", "pcx", pcx_head(10, 8, 1, 0xFFFF, 0), "size 65536x1 past the limit"},
        {"BLK of 3 bytes", "blk", {1, 0, 1}, "header too short"},
        {"BLK 0 wide", "blk", le16s({0, 5}), "no pixels (size 0x5)"},
        {"BLK past the limit", "blk", le16s({16385, 5}), "size 16385x5 past the limit"},
        {"PAK of 2 bytes", "pak", {1, 0}, "header too short"},
        {"PAK of negative height", "pak", le16s({3, 0xFFFF}), "no pixels (size 3x-1)"},
        {"CEL of 5 bytes", "cel", {0x19, 0x91, 1, 0, 1}, "header too short"},
        {"CEL signature", "cel", le16s({0x9118, 1, 1}), "bad signature (not a CEL file)"},
        {"CEL 0 high", "cel", cel, "no pixels (size 0x4)"},
        {"BMP of 17 bytes", "bmp", bytes_t(17, 'B'), "header too short"},
        {"BMP header of 40 cut at 53", "bmp", bytes_t(bmp_cut.begin(), bmp_cut.begin() + 53), "header too short"},
        {"BMP signature", "bmp", bytes_t(60, 0), "bad signature (not a BMP file)"},
        {"BMP of 2 bits", "bmp", bmp_head(4, 2, 2, 0), "unsupported depth (2 bits)"},
        {"BMP past the limit", "bmp", bmp_head(4, -20000, 8, 0), "size 4x20000 past the limit"},
        {"BMP rows cut short", "bmp", bmp_cut, "pixel data cut short"},
        {"IFF of 11 bytes", "lbm", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'P', 'B', 'M'}, "header too short"},
        {"IFF signature", "lbm", bytes_t(40, 0), "bad signature (not an IFF file)"},
        {"IFF short BMHD", "lbm", iff_form({{"BMHD", bytes_t(19, 0)}}), "BMHD chunk too short"},
        {"IFF of 9 planes", "iff", iff_form({{"BMHD", bmhd(4, 2, 9, 0)}}), "unsupported depth (9 planes)"},
        {"IFF 0 wide", "iff", iff_form({{"BMHD", bmhd(0, 2, 8, 0)}}), "no pixels (size 0x2)"},
        {"IFF BODY first", "lbm", iff_form({{"BODY", {1, 2}}, {"BMHD", bmhd(1, 1, 8, 0)}}), "BODY before BMHD"},
        {"IFF without BODY", "lbm", iff_form({{"BMHD", bmhd(1, 1, 8, 0)}}), "no BODY chunk"},
        {"IFF LIST", "lbm", iff_form({}, "LIST"), "no BMHD chunk"},
        {"IFF BODY cut short", "lbm", iff_cut, "BODY cut short at row 1"},
        {"IFF chunk past the end", "lbm", iff_long_chunk, "ANNO chunk cut short"},
        {"IFF run past the row", "lbm", iff_form({{"BMHD", bmhd(2, 1, 8, 1)}, {"BODY", {0xFD, 7}}}),
         "BODY row 0 too long"},
    };
    for (auto& c : cases) {
        const zep_picture_format* f = zep_picture_format_ext(c.ext);
        ASSERT_NE(f, nullptr) << c.what;
        uint8_t pal[768] = {};
        const char* why = nullptr;
        fmt_owned b(f->decode(c.file.data(), c.file.size(), pal, &why));
        EXPECT_EQ(b.b, nullptr) << c.what;
        ASSERT_NE(why, nullptr) << c.what;
        EXPECT_STREQ(why, c.why) << c.what;
        // The editor shows the reason on one line of its 320-pixel screen.
        EXPECT_LE(strlen(why), 36u) << c.what;
        // Without a place for the reason the reader refuses all the same.
        fmt_owned quiet(f->decode(c.file.data(), c.file.size(), pal, nullptr));
        EXPECT_EQ(quiet.b, nullptr) << c.what;
    }
}

TEST(Refusals, AFileThatCannotBeReadSaysSo) {
    zep_temp_dir dir;
    for (size_t i = 0; i < zep_picture_format_count; i++) {
        const zep_picture_format& f = zep_picture_formats[i];
        uint8_t pal[768];
        const char* why = nullptr;
        EXPECT_EQ(f.load(dir.file("missing.x").c_str(), pal, &why), nullptr) << f.ext;
        EXPECT_STREQ(why, ZEP_WHY_UNREADABLE) << f.ext;
    }
}

// The in-memory encoder gives the writer's bytes, and the decoder reads them.
TEST(Refusals, TableEncodersMatchTheWriters) {
    zep_temp_dir dir;
    fmt_owned b(fmt_block(7, 5, [](int x, int y) { return x * 9 + y; }));
    bytes_t pal = fmt_palette();
    for (size_t i = 0; i < zep_picture_format_count; i++) {
        const zep_picture_format& f = zep_picture_formats[i];
        std::string name = dir.file(std::string("p.") + f.ext);
        ASSERT_EQ(f.save(name.c_str(), b.b, pal.data()), 0) << f.ext;
        byte_writer out;
        f.encode(out, b.b, pal.data());
        EXPECT_EQ(out.out, zep_test_read(name)) << f.ext;
        uint8_t back[768] = {};
        fmt_owned d(f.decode(out.out.data(), out.size(), back, nullptr));
        ASSERT_NE(d.b, nullptr) << f.ext;
        EXPECT_EQ(fmt_pixels(d.b), fmt_pixels(b.b)) << f.ext;
    }
}
