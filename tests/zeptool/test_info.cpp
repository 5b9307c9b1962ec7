// zeptool info: one description per kind of file.
#include "tests/zeptool/zt_fixtures.h"
#include "toolkit/formats/wiff.h"
#include "toolkit/formats/wpak.h"

namespace {

TEST(ZeptoolInfo, DescribesEveryKindOfFile) {
    zep_temp_dir d;
    zt_write_set(d.file("hero.spr"), zt_test_palette(),
                 {{0, zt_sprite(16, 16, 1)}, {1, zt_sprite(16, 16, 2)}, {2, zt_sprite(16, 16, 3)}, {9, zt_sprite(8, 4, 4)}});
    block b = zt_sprite(20, 10, 1);
    ASSERT_EQ(wsavepak(d.file("pic.pak").c_str(), b), 0);
    ASSERT_EQ(wsaveiff(d.file("pic.lbm").c_str(), b, zt_test_palette().data()), 0);
    wfreeblock(b);
    ASSERT_EQ(zt_run(d, {"export", "hero.spr", "png", "--slots", "9"}).status, 0);
    ASSERT_EQ(zt_run(d, {"font", "hero.spr", "hero.wfn"}).status, 0);
    ASSERT_EQ(zt_run(d, {"lib", "create", "res.dat", "hero.spr", "pic.pak"}).status, 0);
    zep_test_write(d.file("game.pal"), zt_test_palette());
    // Two records and the end record.
    zep_test_write(d.file("clicks.smc"), {10, 0, 20, 0, 1, 0, 10, 0, 20, 0, 0, 0, 255, 255, 255, 255, 255, 255});
    std::ofstream(d.file("walk.ani")) << "-1 0\n4 2\n5 3\n-1 0\n";
    // Numbers out of range are kept to -1..2000 and 0..2000, as the sequencer loads them.
    std::ofstream(d.file("odd.ani")) << "-1 0\n3000 -4\n-9 1\n";

    struct {
        const char* file;
        std::vector<std::string> says;
    } cases[] = {
        {"hero.spr", {"hero.spr: sprite set, version 4, 4 of 2001 slots used: 0-2, 9", "sizes: 16x16 x3, 8x4 x1",
                      "palette of 256 entries, 256 distinct colours"}},
        {"pic.pak", {"pic.pak: PAK picture, 20x10, no palette"}},
        {"pic.lbm", {"pic.lbm: LBM picture, 20x10, palette of 256 entries"}},
        {"png/0009.png", {"PNG picture, 8x4, 8-bit palettised, palette of 256 entries"}},
        {"hero.wfn", {"hero.wfn: font, 4 of 128 characters with glyphs, height 16", "glyph sizes: 16x16 x3, 8x4 x1"}},
        {"res.dat", {"res.dat: data library, 2 members, no password", "HERO.SPR", "PIC.PAK"}},
        {"game.pal", {"game.pal: palette, palette of 256 entries, 256 distinct colours"}},
        {"clicks.smc", {"clicks.smc: macro, 2 records and the end record"}},
        {"walk.ani", {"walk.ani: animation list, 4 lines, 2 frames, total delay 5 units", "sprites: 4 5"}},
        {"odd.ani", {"odd.ani: animation list, 3 lines, 1 frame, total delay 0 units", "sprites: 2000"}},
    };
    for (auto& c : cases) {
        auto r = zt_run(d, {"info", c.file});
        EXPECT_EQ(r.status, 0) << c.file << ": " << r.errors;
        for (auto& s : c.says) EXPECT_NE(r.output.find(s), std::string::npos) << c.file << " lacks '" << s << "' in\n" << r.output;
    }

    // Several at once; one that is unknown makes the status 1 but the others are still described.
    zep_test_write(d.file("notes.txt"), {'h', 'i'});
    auto r = zt_run(d, {"info", "hero.spr", "notes.txt", "game.pal"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("hero.spr:"), std::string::npos);
    EXPECT_NE(r.output.find("game.pal:"), std::string::npos);
    EXPECT_EQ(r.errors, "zeptool: notes.txt: not a file zeptool knows\n");
}

}  // namespace
