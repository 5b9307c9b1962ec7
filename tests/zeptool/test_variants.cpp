// Palette variants: one set written under several palettes with its indices
// untouched, palette strips and index maps, read back by Pillow.
#include <nlohmann/json.hpp>

#include "tests/zeptool/zt_fixtures.h"
#include "tools/zeptool/ztpalette.h"

namespace {

// A second palette: the test palette's colours in reverse order.
zt_bytes night_palette() {
    const zt_bytes p = zt_test_palette();
    zt_bytes n(768);
    for (int i = 0; i < 256; i++) memcpy(&n[size_t(i) * 3], &p[size_t(255 - i) * 3], 3);
    return n;
}

// Reads a PNG; its indices and 6-bit palette.
void read_png(const std::string& path, std::vector<uint8_t>& px, zt_bytes& pal, const char* what) {
    zt_bytes b = zep_test_read(path);
    zt_png_image img;
    std::string err;
    ASSERT_TRUE(zt_png_decode(b.data(), b.size(), img, err)) << what << ": " << path << ": " << err;
    ASSERT_TRUE(img.indexed) << what << ": " << path;
    px = img.pixels;
    pal.assign(img.pal, img.pal + 768);
}

TEST(ZeptoolVariants, EachPaletteGetsTheSameIndices) {
    struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> day, night;  // PNGs under each palette, compared with slot 3's pixels or the sheet
    } cases[] = {
        {"a file a slot", {"out", "--palette", "day.pal,night.gpl"}, {"out/day/0003.png"}, {"out/night/0003.png"}},
        {"a sheet", {"s.png", "--sheet", "--palette", "day.pal,night.gpl", "--tsx", "s.tsx"}, {"s-day.png"},
         {"s-night.png"}},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        zt_write_set(d.file("set.spr"), zt_test_palette(), {{3, zt_sprite(4, 5, 1)}});
        zep_test_write(d.file("day.pal"), zt_test_palette());
        zt_palette night;
        zt_palette_from6(night_palette().data(), night);
        const std::vector<uint8_t> gpl = zt_palette_encode(night, zt_pal_form::gpl, "night");
        zep_test_write(d.file("night.gpl"), gpl);
        std::vector<std::string> args = {"export", "set.spr"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = zt_run(d, args);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        std::vector<uint8_t> day_px, night_px;
        zt_bytes day_pal, night_pal;
        read_png(d.file(c.day[0]), day_px, day_pal, c.what);
        read_png(d.file(c.night[0]), night_px, night_pal, c.what);
        EXPECT_EQ(day_px, night_px) << c.what;
        EXPECT_EQ(day_pal, zt_test_palette()) << c.what;
        EXPECT_EQ(night_pal, night_palette()) << c.what;
        if (args[3] == "--sheet") {
            zt_bytes j = zep_test_read(d.file("s-night.json"));
            EXPECT_EQ(nlohmann::json::parse(j.begin(), j.end())["meta"]["image"], "s-night.png") << c.what;
            zt_bytes t = zep_test_read(d.file("s-night.tsx"));
            EXPECT_NE(std::string(t.begin(), t.end()).find("source=\"s-night.png\""), std::string::npos) << c.what;
        }
    }
}

TEST(ZeptoolVariants, PillowReadsTheStripsAndTheIndexMaps) {
    ZT_NEED_PILLOW();
    zep_temp_dir d;
    zt_write_set(d.file("set.spr"), zt_test_palette(), {{3, zt_sprite(4, 5, 1)}, {4, zt_sprite(6, 2, 2)}});
    zep_test_write(d.file("day.pal"), zt_test_palette());
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"palette", "day.pal", "strip.png"},
             {"palette", "day.pal", "square.png", "--square"},
             {"export", "set.spr", "maps", "--index-map"},
             {"export", "set.spr", "sheet.png", "--sheet", "--index-map"}}) {
        auto r = zt_run(d, args);
        ASSERT_EQ(r.status, 0) << args[2] << ": " << r.errors;
    }
    // The strips: pixel i shows colour i; the maps: grey levels that are the
    // sprites' indices, where the sheet puts them.
    std::string pal = "pal = [", slot3 = "s3 = [", slot4 = "s4 = [";
    const zt_bytes p = zt_test_palette();
    for (int i = 0; i < 768; i++) pal += std::to_string(zt_to8(p[size_t(i)])) + ",";
    block a = zt_sprite(4, 5, 1), b = zt_sprite(6, 2, 2);
    for (int i = 0; i < 20; i++) slot3 += std::to_string(wblockpixels(a)[i]) + ",";
    for (int i = 0; i < 12; i++) slot4 += std::to_string(wblockpixels(b)[i]) + ",";
    wfreeblock(a);
    wfreeblock(b);
    auto r = zt_python(d, pal + "]\n" + slot3 + "]\n" + slot4 + "]\n" + R"(
import json
from PIL import Image
for name, w, h in (('strip.png', 256, 1), ('square.png', 16, 16)):
    im = Image.open(name).convert('RGB')
    assert im.size == (w, h), (name, im.size)
    for i in range(256):
        assert im.getpixel((i % w, i // w)) == tuple(pal[i * 3:i * 3 + 3]), (name, i)
for name, want, w in (('maps/0003.png', s3, 4), ('maps/0004.png', s4, 6)):
    im = Image.open(name)
    assert im.mode == 'L', (name, im.mode)
    assert list(im.getdata()) == want, name
sheet = Image.open('sheet.png')
assert sheet.mode == 'L', sheet.mode
frames = json.load(open('sheet.json'))['frames']
for slot, want, w in (('3', s3, 4), ('4', s4, 6)):
    f = frames[slot]['frame']
    got = list(sheet.crop((f['x'], f['y'], f['x'] + f['w'], f['y'] + f['h'])).getdata())
    assert got == want, slot
)");
    EXPECT_EQ(r.status, 0) << r.errors;
}

TEST(ZeptoolVariants, OptionsThatCannotMeetAreRefused) {
    zep_temp_dir d;
    zt_write_good_inputs(d);
    const std::vector<std::string> cases[] = {
        {"export", "set.spr", "s.aseprite", "--index-map"},
        {"export", "set.spr", "out", "--index-map", "--palette", "g.pal"},
        {"export", "set.spr", "out", "--index-map", "--name-format", "%d.pcx"},
        {"export", "set.spr", "out", "--palette", ",g.pal"},
        {"palette", "g.pal", "o.gpl", "--square"},
    };
    for (auto& args : cases) {
        auto r = zt_run(d, args);
        EXPECT_EQ(r.status, 2) << args.back() << ": " << r.errors;
    }
}

}  // namespace
