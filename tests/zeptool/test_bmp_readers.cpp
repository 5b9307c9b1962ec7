// Run-length BMPs that other programs wrote, read by zeptool and held against
// the picture they were made from (not against another reader: some misread
// 4-bit run-length files).  GIMP's RLE4 files are committed fixtures (made by
// tests/fixtures/bmp/make_gimp_fixtures.sh); ImageMagick's RLE8 files are
// made here from a picture of ours.
#include <unistd.h>

#include "tests/zeptool/zt_fixtures.h"
#include "tools/zeptool/ztpng.h"

namespace {

const char* const CONVERT = "/usr/bin/convert";

std::string fixture(const char* name) { return std::string(ZEP_SOURCE_DIR) + "/tests/fixtures/bmp/" + name; }

zt_png_image read_png(const std::string& path) {
    zt_png_image img;
    std::string err;
    const zt_bytes data = zep_test_read(path);
    EXPECT_TRUE(zt_png_decode(data.data(), data.size(), img, err)) << path << ": " << err;
    return img;
}

// Same size, same indices, and the same colours (6-bit) in the entries used.
void expect_same_picture(const zt_png_image& got, const zt_png_image& want, int entries, const std::string& what) {
    EXPECT_EQ(got.width, want.width) << what;
    EXPECT_EQ(got.height, want.height) << what;
    EXPECT_EQ(got.pixels, want.pixels) << what;
    EXPECT_EQ(zt_bytes(got.pal, got.pal + 3 * entries), zt_bytes(want.pal, want.pal + 3 * entries)) << what;
}

uint32_t le32(const zt_bytes& f, size_t at) {
    return uint32_t(f[at] | f[at + 1] << 8 | f[at + 2] << 16) | uint32_t(f[at + 3]) << 24;
}

}  // namespace

TEST(ZeptoolBmp, GimpRle4PicturesComeInWithTheirIndicesAndPalette) {
    zep_temp_dir d;
    const zt_png_image source = read_png(fixture("source16.png"));
    ASSERT_EQ(source.entries, 16);
    for (const char* name : {"gimp16_rle4.bmp", "gimp16_rle4_v3.bmp"}) {
        const zt_bytes f = zep_test_read(fixture(name));
        ASSERT_GE(f.size(), 54u) << name;
        EXPECT_EQ(f[28], 4) << name;           // 4 bits a pixel
        EXPECT_EQ(le32(f, 30), 2u) << name;    // RLE4
        auto r = zt_run(d, {"convert", fixture(name), "back.png"});
        ASSERT_EQ(r.status, 0) << name << r.errors;
        expect_same_picture(read_png(d.file("back.png")), source, 16, name);
    }
}

TEST(ZeptoolBmp, ImageMagickRle8PicturesComeInWithTheirIndicesAndPalette) {
    ZEP_NEED(zep_have_program(CONVERT), CONVERT << " (imagemagick)");
    zep_temp_dir d;
    const zt_bytes pal = zt_test_palette();
    struct {
        const char* what;
        int w, h, colours;
        const char* args;
    } cases[] = {
        {"default BMP of 200 colours (124-byte header)", 41, 19, 200, ""},
        {"BMP3 of 200 colours", 41, 19, 200, "BMP3:"},
        {"BMP3 of 16 colours, odd size", 13, 7, 16, "BMP3:"},
        {"default BMP, long runs", 300, 3, 4, ""},
    };
    for (auto& c : cases) {
        // A picture with runs and changes, its palette our test palette (all
        // 256 entries: with 16 or fewer the file would be a 4-bit one).
        zt_bytes px(size_t(c.w * c.h));
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) px[size_t(y * c.w + x)] = uint8_t(((x < c.w / 3 ? 0 : x / 2) + y * 7) % c.colours);
        zt_bytes png;
        std::string err;
        ASSERT_TRUE(zt_png_encode(px.data(), c.w, c.h, pal.data(), 256, false, png, err)) << err;
        zep_test_write(d.file("src.png"), png);
        auto r = zep_test_run(d.path, {CONVERT, "src.png", std::string(c.args) + "im.bmp"});
        ASSERT_EQ(r.status, 0) << c.what << r.errors;
        const zt_bytes f = zep_test_read(d.file("im.bmp"));
        ASSERT_GE(f.size(), 54u) << c.what;
        EXPECT_EQ(f[28], 8) << c.what;
        EXPECT_EQ(le32(f, 30), 1u) << c.what;  // RLE8
        r = zt_run(d, {"convert", "im.bmp", "back.png"});
        ASSERT_EQ(r.status, 0) << c.what << r.errors;
        expect_same_picture(read_png(d.file("back.png")), read_png(d.file("src.png")), c.colours, c.what);
    }
}
