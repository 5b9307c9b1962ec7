// Inputs are known by their content: a brush named .bbm, a PCX named .pic,
// a PNG without an extension, and a picture whose extension names another
// format (warned about, read as what it is).
#include "tests/zeptool/zt_fixtures.h"
#include "toolkit/formats/wbmp.h"
#include "toolkit/formats/wiff.h"

namespace {

// The content and the name are made to disagree in two steps: the picture is saved under an
// extension that picks the real format, then renamed. Both convert and import must then give back
// the same pixels, so the two commands are held to the same recognition.
TEST(ZeptoolContent, PicturesAreReadAsWhatTheyAreWhateverTheirNames) {
    struct {
        const char* what;
        const char* name;
        const char* format;  // written as
        const char* warning;  // "" for none
    } cases[] = {
        {"a brush named .bbm", "brush.bbm", "lbm", ""},
        {"a PCX named .pic", "pic.pic", "pcx", ""},
        {"a PNG without an extension", "picture", "png", ""},
        {"a PCX named .bmp", "lie.bmp", "pcx", "warning: lie.bmp: its content is PCX, not BMP as its name says"},
        {"a BMP named .png", "lie.png", "bmp", "warning: lie.png: its content is BMP, not PNG as its name says"},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        const zt_bytes pal = zt_test_palette();
        block b = zt_sprite(8, 5, 3);
        ASSERT_EQ(zt_save_picture(d.file(std::string("src.") + c.format), b, pal.data()), 0) << c.what;
        ASSERT_EQ(rename(d.file(std::string("src.") + c.format).c_str(), d.file(c.name).c_str()), 0) << c.what;
        // convert, and import, which takes any picture too.
        auto r = zt_run(d, {"convert", c.name, "out.pcx"});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        // A case without a warning demands a completely empty error stream, so a stray message on
        // a picture that is merely oddly named fails too. A case with one searches for the text
        // within the stream.
        if (*c.warning) {
            EXPECT_NE(r.errors.find(c.warning), std::string::npos) << c.what << ": " << r.errors;
        } else {
            EXPECT_EQ(r.errors, "") << c.what;
        }
        zt_bytes pcx = zep_test_read(d.file("out.pcx"));
        uint8_t got_pal[768];
        const char* why = nullptr;
        block got = pcx_decode(pcx.data(), pcx.size(), got_pal, &why);
        ASSERT_TRUE(got) << c.what << ": " << why;
        // 40 is the whole picture, 8 by 5 pixels of one byte each.
        EXPECT_EQ(zt_bytes(wblockpixels(got), wblockpixels(got) + 40), zt_bytes(wblockpixels(b), wblockpixels(b) + 40))
            << c.what;
        EXPECT_EQ(zt_bytes(got_pal, got_pal + 768), pal) << c.what;
        wfreeblock(got);
        r = zt_run(d, {"import", "s.spr", c.name, "--first", "7"});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        // The slots start out null, so the check of slot 7, where --first 7 puts the picture,
        // fails when the import left it empty.
        std::vector<block> set(ZT_SLOTS, nullptr);
        uint8_t set_pal[768];
        ASSERT_EQ(wloadsprites(set_pal, d.file("s.spr").c_str(), set.data(), 0, SPRITE_LAST_SLOT), 0) << c.what;
        ASSERT_TRUE(set[7]) << c.what;
        EXPECT_EQ(zt_bytes(wblockpixels(set[7]), wblockpixels(set[7]) + 40), zt_bytes(wblockpixels(b), wblockpixels(b) + 40))
            << c.what;
        wfreesprites(set.data(), 0, SPRITE_LAST_SLOT);
        wfreeblock(b);
    }
}

TEST(ZeptoolContent, BytesNothingKnowsAreRefusedWithTheReason) {
    zep_temp_dir d;
    // Neither clue is usable here: 300 equal bytes for the content and .xyz for the extension.
    // With one of them known, the message expected below would not apply.
    zep_test_write(d.file("noise.xyz"), zt_bytes(300, 0x55));
    auto r = zt_run(d, {"convert", "noise.xyz", "o.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("noise.xyz: unknown picture format (neither its content nor its extension tells)"),
              std::string::npos)
        << r.errors;
}

}  // namespace
