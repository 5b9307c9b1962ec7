// Sheet descriptions: the atlas forms zeptool writes, animations in them,
// grids with kept slots, tilesets, and atlases written by other programs.
#include <nlohmann/json.hpp>

#include "tests/zeptool/zt_fixtures.h"

namespace {

using nlohmann::json;

json read_json(const std::string& path) {
    zt_bytes b = zep_test_read(path);
    return json::parse(b.begin(), b.end());
}

// Slots 3, 4, 9 and 40, of different sizes, and two animation lists over them.
void write_walk(const zep_temp_dir& d) {
    zt_write_set(d.file("set.spr"), zt_test_palette(),
                 {{3, zt_sprite(4, 5, 1)}, {4, zt_sprite(6, 2, 2)}, {9, zt_sprite(3, 3, 3)}, {40, zt_sprite(2, 7, 4)}});
    // walk: 3, 4, 3 (slot 0 holds -1, so playback starts at sequence slot 1).
    std::ofstream(d.file("walk.ani")) << "-1 0\n3 5\n4 7\n3 1\n-1 0\n";
    // idle: sequence slot 0 shows 9 first, then 9 again.
    std::ofstream(d.file("idle.ani")) << "9 20\n9 0\n-1 0\n";
}

TEST(ZeptoolAtlas, AnimationsBecomeFramesInOrderWithDurationsAndTags) {
    for (const char* form : {"hash", "array"}) {
        zep_temp_dir d;
        write_walk(d);
        auto r = zt_run(d, {"export", "set.spr", "s.png", "--sheet", "--ani", "walk.ani,idle.ani", "--unit", "20",
                            "--data-format", form});
        ASSERT_EQ(r.status, 0) << form << ": " << r.errors;
        json j = read_json(d.file("s.json"));
        // Frames in the lists' order, keyed by position, each with its slot.
        const int slots[] = {3, 4, 3, 9, 9};
        const int ms[] = {100, 140, 20, 400, 0};
        ASSERT_EQ(j["frames"].size(), 5u) << form;
        json first;
        for (int i = 0; i < 5; i++) {
            json f = std::string(form) == "hash" ? j["frames"][std::to_string(i)] : j["frames"][size_t(i)];
            if (std::string(form) == "array") {
                EXPECT_EQ(f["filename"], std::to_string(i)) << form;
            }
            EXPECT_EQ(f["slot"], slots[i]) << form << " frame " << i;
            EXPECT_EQ(f["duration"], ms[i]) << form << " frame " << i;
            EXPECT_EQ(f["rotated"], false) << form;
            EXPECT_EQ(f["trimmed"], false) << form;
            EXPECT_EQ(f["sourceSize"]["w"], f["frame"]["w"]) << form;
            if (i == 0) first = f["frame"];
            if (i == 2) {
                EXPECT_EQ(f["frame"], first) << form << ": a slot shown twice has one rectangle";
            }
        }
        EXPECT_EQ(j["meta"]["format"], "I8") << form;
        EXPECT_EQ(j["meta"]["image"], "s.png") << form;
        EXPECT_EQ(j["meta"]["frameTags"],
                  json::parse(R"([{"name": "walk", "from": 0, "to": 2, "direction": "forward"},
                                  {"name": "idle", "from": 3, "to": 4, "direction": "forward"}])"))
            << form;

        // Back in, the set holds the slots the lists show; 40 was not on the sheet.
        r = zt_run(d, {"import", "back.spr", "--sheet", "s.png"});
        ASSERT_EQ(r.status, 0) << form << ": " << r.errors;
        zt_write_set(d.file("want.spr"), zt_test_palette(),
                     {{3, zt_sprite(4, 5, 1)}, {4, zt_sprite(6, 2, 2)}, {9, zt_sprite(3, 3, 3)}});
        EXPECT_EQ(zep_test_read(d.file("back.spr")), zep_test_read(d.file("want.spr"))) << form;
    }
}

TEST(ZeptoolAtlas, FramesShowingNothingAreLeftOutWithAWarning) {
    zep_temp_dir d;
    write_walk(d);
    std::ofstream(d.file("gap.ani")) << "3 1\n7 1\n4 1\n-1 0\n";
    std::ofstream(d.file("none.ani")) << "8 1\n-1 0\n";
    auto r = zt_run(d, {"export", "set.spr", "s.png", "--sheet", "--ani", "gap.ani,none.ani"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("gap.ani: sequence slot 1 shows sprite 7, which is empty; left out"), std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find("none.ani: no frames to show"), std::string::npos) << r.errors;
    json j = read_json(d.file("s.json"));
    EXPECT_EQ(j["frames"].size(), 2u);
    EXPECT_EQ(j["frames"]["1"]["slot"], 4);
    EXPECT_EQ(j["meta"]["frameTags"].size(), 1u);
}

TEST(ZeptoolAtlas, KeptSlotsMakeTheGridIndexTheSlotOffsetAndTheTilesetSaysSo) {
    zep_temp_dir d;
    write_walk(d);
    auto r = zt_run(d, {"export", "set.spr", "s.png", "--sheet", "--keep-slots", "--slots", "2-2000", "--columns", "8",
                        "--cell", "8x8", "--padding", "1", "--margin", "2", "--tsx", "s.tsx"});
    ASSERT_EQ(r.status, 0) << r.errors;
    json j = read_json(d.file("s.json"));
    // Slot n is cell n - 2 of an 8-column grid of 8x8 cells.
    for (int n : {3, 4, 9, 40}) {
        const int k = n - 2;
        EXPECT_EQ(j["frames"][std::to_string(n)]["frame"]["x"], 2 + (k % 8) * 9) << n;
        EXPECT_EQ(j["frames"][std::to_string(n)]["frame"]["y"], 2 + (k / 8) * 9) << n;
    }
    // 39 cells: 8 x 5, so 8 * 8 + 7 + 4 by 5 * 8 + 4 + 4.
    EXPECT_EQ(j["meta"]["size"], json::parse(R"({"w": 75, "h": 48})"));

    // The tileset, read with an XML parser: Tiled's documented attributes of
    // <tileset> and <image>, consistent with the picture, and each occupied
    // tile's slot as an int property.
    r = zep_test_run(d.path, {"/usr/bin/python3", "-c",
                              "import xml.etree.ElementTree as ET\n"
                              "t = ET.parse('s.tsx').getroot()\n"
                              "assert t.tag == 'tileset', t.tag\n"
                              "a = {k: t.get(k) for k in ('name', 'tilewidth', 'tileheight', 'spacing', 'margin', "
                              "'tilecount', 'columns')}\n"
                              "assert a == {'name': 's', 'tilewidth': '8', 'tileheight': '8', 'spacing': '1', "
                              "'margin': '2', 'tilecount': '40', 'columns': '8'}, a\n"
                              "im = t.find('image')\n"
                              "assert im.attrib == {'source': 's.png', 'width': '75', 'height': '48'}, im.attrib\n"
                              "W, H, m, s, tw, th = 75, 48, 2, 1, 8, 8\n"
                              "cols = (W - 2 * m + s) // (tw + s)\n"
                              "rows = (H - 2 * m + s) // (th + s)\n"
                              "assert cols == 8 and cols * rows == 40, (cols, rows)\n"
                              "tiles = {int(x.get('id')): x.find('properties/property') for x in t.findall('tile')}\n"
                              "assert sorted(tiles) == [1, 2, 7, 38], sorted(tiles)\n"
                              "for i, p in tiles.items():\n"
                              "    assert p.attrib == {'name': 'slot', 'type': 'int', 'value': str(i + 2)}, p.attrib\n"});
    EXPECT_EQ(r.status, 0) << r.errors;

    // The grid cut back by its cells gives the same slots.
    r = zt_run(d, {"import", "grid.spr", "--sheet", "s.png", "--cell", "8x8", "--spacing", "1", "--offset", "2,2",
                   "--first", "2"});
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<block> set(ZT_SLOTS, nullptr);
    uint8_t pal[768];
    ASSERT_EQ(wloadsprites(pal, d.file("grid.spr").c_str(), set.data(), 0, SPRITE_LAST_SLOT), 0);
    for (int n = 0; n < ZT_SLOTS; n++) EXPECT_EQ(set[size_t(n)] != nullptr, n == 3 || n == 4 || n == 9 || n == 40) << n;
    wfreesprites(set.data(), 0, SPRITE_LAST_SLOT);
}

// A 20x10 sheet whose pixel (x, y) is 1 + x + 20 * (y % 10) mod 255, for
// atlases written by hand.
void write_sheet(const zep_temp_dir& d) {
    block b = wallocblock(20, 10);
    for (int i = 0; i < 200; i++) wblockpixels(b)[i] = uint8_t(1 + i % 255);
    zt_write_set(d.file("one.spr"), zt_test_palette(), {{0, b}});
    ASSERT_EQ(zt_run(d, {"export", "one.spr", "s.png", "--sheet"}).status, 0);
}

std::vector<block> import_sheet(const zep_temp_dir& d, const std::string& atlas, std::vector<std::string> extra,
                                zep_run_result& r) {
    std::ofstream(d.file("s.json")) << atlas;
    std::vector<std::string> args = {"import", "o.spr", "--sheet", "s.png"};
    args.insert(args.end(), extra.begin(), extra.end());
    r = zt_run(d, args);
    std::vector<block> set(ZT_SLOTS, nullptr);
    uint8_t pal[768];
    if (r.status == 0) {
        EXPECT_EQ(wloadsprites(pal, d.file("o.spr").c_str(), set.data(), 0, SPRITE_LAST_SLOT), 0);
    }
    return set;
}

TEST(ZeptoolAtlas, ImportReadsAtlasesOtherProgramsWrite) {
    struct {
        const char* what;
        const char* atlas;
        std::vector<std::string> extra;
        std::map<int, std::vector<int>> want;  // slot: w, h, first pixel, last pixel
    } cases[] = {
        {"names in natural order, numbered by --first",
         R"({"frames": {"walk_10.png": {"frame": {"x": 4, "y": 0, "w": 2, "h": 2}},
                        "walk_2.png": {"frame": {"x": 0, "y": 0, "w": 3, "h": 1}}}})",
         {"--first", "5"},
         {{5, {3, 1, 1, 3}}, {6, {2, 2, 5, 26}}}},
        {"a list whose file names are slot numbers, with whole numbers written as floats",
         R"({"frames": [{"filename": "7", "frame": {"x": 1.0, "y": 1, "w": 2, "h": 1}}], "meta": {"app": "x"}})",
         {},
         {{7, {2, 1, 22, 23}}}},
        {"a trimmed frame goes back to its full size",
         R"({"frames": {"12": {"frame": {"x": 0, "y": 0, "w": 2, "h": 2}, "trimmed": true,
                               "spriteSourceSize": {"x": 1, "y": 2, "w": 2, "h": 2}, "sourceSize": {"w": 4, "h": 5}}}})",
         {},
         {{12, {4, 5, 0, 0}}}},
        {"a rotated frame is turned back",
         R"({"frames": {"8": {"frame": {"x": 0, "y": 0, "w": 3, "h": 2}, "rotated": true}}})",
         {},
         {{8, {3, 2, 2, 41}}}},
        {"a trimmed and rotated frame is turned back into its place",
         R"({"frames": {"9": {"frame": {"x": 2, "y": 1, "w": 2, "h": 3}, "rotated": true, "trimmed": true,
                              "spriteSourceSize": {"x": 2, "y": 1, "w": 2, "h": 3}, "sourceSize": {"w": 4, "h": 4}}}})",
         {},
         {{9, {4, 4, 0, 43}}}},
        {"the tool's earlier form",
         R"({"image": "s.png", "sprites": [{"slot": 2000, "x": 19, "y": 9, "w": 1, "h": 1}]})",
         {},
         {{2000, {1, 1, 200, 200}}}},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        write_sheet(d);
        zep_run_result r;
        std::vector<block> set = import_sheet(d, c.atlas, c.extra, r);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        for (int n = 0; n < ZT_SLOTS; n++) {
            block b = set[size_t(n)];
            ASSERT_EQ(b != nullptr, c.want.count(n) == 1) << c.what << ": slot " << n;
            if (!b) continue;
            const std::vector<int>& w = c.want[n];
            const int size = wgetblockwidth(b) * wgetblockheight(b);
            EXPECT_EQ((std::vector<int>{wgetblockwidth(b), wgetblockheight(b), wblockpixels(b)[0],
                                        wblockpixels(b)[size - 1]}),
                      w)
                << c.what << ": slot " << n;
        }
        wfreesprites(set.data(), 0, SPRITE_LAST_SLOT);
    }
}

TEST(ZeptoolAtlas, ImportRefusesAtlasesItCannotFollow) {
    std::string deep(100, '[');
    struct {
        const char* what;
        std::string atlas;
        const char* message;
    } cases[] = {
        {"rotated, and so reaching outside",
         R"({"frames": {"1": {"frame": {"x": 18, "y": 0, "w": 2, "h": 3}, "rotated": true}}})",
         "frame \"1\" reaches outside the 20x10 sheet"},
        {"outside", R"({"frames": {"1": {"frame": {"x": 19, "y": 0, "w": 2, "h": 2}}}})",
         "frame \"1\" reaches outside the 20x10 sheet"},
        {"no slot", R"({"frames": {"walk": {"frame": {"x": 0, "y": 0, "w": 2, "h": 2}}}})",
         "frame \"walk\" gives no slot"},
        {"two places for one slot",
         R"({"frames": [{"slot": 3, "frame": {"x": 0, "y": 0, "w": 2, "h": 2}},
                        {"slot": 3, "frame": {"x": 1, "y": 0, "w": 2, "h": 2}}]})",
         "frames \"0\" and \"1\" put slot 3 in different places"},
        {"slot out of range", R"({"frames": {"a": {"slot": 2001, "frame": {"x": 0, "y": 0, "w": 1, "h": 1}}}})",
         "slot outside 0-2000"},
        {"no rectangle", R"({"frames": {"1": {"frame": {"x": 0, "y": 0, "w": 0, "h": 2}}}})", "has no rectangle"},
        {"neither form", R"({"sprite": []})", "neither \"frames\""},
        {"not JSON", "{\"frames\": {", "parse error"},
        {"too deep", "{\"frames\": " + deep, "nested more than 64 deep"},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        write_sheet(d);
        zep_run_result r;
        std::vector<block> set = import_sheet(d, c.atlas, {}, r);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << ": " << r.errors;
        EXPECT_FALSE(std::ifstream(d.file("o.spr")).good()) << c.what;
    }
}

}  // namespace
