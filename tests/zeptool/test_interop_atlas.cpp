// Our atlases as a game framework's own parsers read them under node: every
// frame with its rectangle, slot and duration, and the animations built from
// the frame tags.
#include <nlohmann/json.hpp>

#include <unistd.h>

#include "tests/zeptool/zt_fixtures.h"

namespace {

using nlohmann::json;

TEST(ZeptoolInteropAtlas, TheFrameworkLoadsEveryFrameAndBuildsTheAnimations) {
    ZT_NEED_PHASER();
    const json slots_spaced = json::parse(R"({"3": {"x": 0, "y": 0, "w": 4, "h": 5, "duration": 100, "slot": 3},
                                              "4": {"x": 7, "y": 0, "w": 6, "h": 2, "duration": 100, "slot": 4},
                                              "9": {"x": 0, "y": 6, "w": 3, "h": 3, "duration": 100, "slot": 9}})");
    const json slots_margin = json::parse(R"({"3": {"x": 1, "y": 1, "w": 4, "h": 5, "duration": 100, "slot": 3},
                                              "4": {"x": 7, "y": 1, "w": 6, "h": 2, "duration": 100, "slot": 4},
                                              "9": {"x": 13, "y": 1, "w": 3, "h": 3, "duration": 100, "slot": 9}})");
    // With animations the frames are keyed by position, as the framework looks them up.
    const json by_position = json::parse(R"({"0": {"x": 0, "y": 0, "w": 4, "h": 5, "duration": 100, "slot": 3},
                                             "1": {"x": 6, "y": 0, "w": 6, "h": 2, "duration": 140, "slot": 4},
                                             "2": {"x": 0, "y": 0, "w": 4, "h": 5, "duration": 20, "slot": 3},
                                             "3": {"x": 12, "y": 0, "w": 3, "h": 3, "duration": 400, "slot": 9}})");
    const json animations = json::parse(R"([
        {"key": "walk", "duration": 260, "frames": [{"frame": "0", "duration": 100},
                                                    {"frame": "1", "duration": 140},
                                                    {"frame": "2", "duration": 20}]},
        {"key": "idle", "duration": 400, "frames": [{"frame": "3", "duration": 400}]}])");
    struct {
        const char* what;
        const char* form;
        std::vector<std::string> args;
        json frames, animations;
    } cases[] = {
        {"hash, a frame a slot", "hash", {"--columns", "2", "--padding", "1"}, slots_spaced, json::array()},
        {"array, a frame a slot", "array", {"--data-format", "array", "--margin", "1"}, slots_margin, json::array()},
        {"hash with animations", "hash", {"--ani", "walk.ani,idle.ani", "--unit", "20"}, by_position, animations},
        {"array with animations", "array", {"--ani", "walk.ani,idle.ani", "--unit", "20", "--data-format", "array"},
         by_position, animations},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        zt_write_set(d.file("set.spr"), zt_test_palette(),
                     {{3, zt_sprite(4, 5, 1)}, {4, zt_sprite(6, 2, 2)}, {9, zt_sprite(3, 3, 3)}});
        std::ofstream(d.file("walk.ani")) << "-1 0\n3 5\n4 7\n3 1\n-1 0\n";
        std::ofstream(d.file("idle.ani")) << "9 20\n-1 0\n";
        std::vector<std::string> args = {"export", "set.spr", "s.png", "--sheet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = zt_run(d, args);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        r = zep_test_run(d.path, {"/bin/sh", "-c", "exec node " + zt_node_dir() + "/atlas.js s.json " + c.form});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        json got = json::parse(r.output, nullptr, false);
        ASSERT_FALSE(got.is_discarded()) << c.what << ": " << r.output;
        EXPECT_EQ(got["warnings"], json::array()) << c.what;
        EXPECT_EQ(got["frames"], c.frames) << c.what;
        EXPECT_EQ(got["animations"], c.animations) << c.what;
    }
}

}  // namespace

namespace {

// walk shows slots 3, 4, 3 and idle slot 9, in delay units of 20 ms.
void write_lists(const zep_temp_dir& d) {
    zt_write_set(d.file("set.spr"), zt_test_palette(),
                 {{3, zt_sprite(4, 5, 1)}, {4, zt_sprite(6, 2, 2)}, {9, zt_sprite(3, 3, 3)}});
    std::ofstream(d.file("walk.ani")) << "-1 0\n3 5\n4 7\n3 1\n-1 0\n";
    std::ofstream(d.file("idle.ani")) << "9 20\n-1 0\n";
}

TEST(ZeptoolInteropAtlas, ASecondFrameworkBuildsTheAnimationsFromTheAnimationsMap) {
    ZT_NEED_NPM(std::string("pixi.js"));
    for (const char* form : {"hash", "array"}) {
        zep_temp_dir d;
        write_lists(d);
        auto r = zt_run(d, {"export", "set.spr", "s.png", "--sheet", "--ani", "walk.ani,idle.ani", "--unit", "20",
                            "--data-format", form});
        ASSERT_EQ(r.status, 0) << form << ": " << r.errors;
        r = zt_node(d, "spritesheet.js", "s.json");
        ASSERT_EQ(r.status, 0) << form << ": " << r.errors;
        json got = json::parse(r.output, nullptr, false);
        ASSERT_FALSE(got.is_discarded()) << form << ": " << r.output;
        EXPECT_EQ(got["animations"], json::parse(R"({"walk": ["0", "1", "2"], "idle": ["3"]})")) << form;
        // Each texture is the frame's rectangle on the sheet, unturned.
        zt_bytes text = zep_test_read(d.file("s.json"));
        json ours = json::parse(text.begin(), text.end());
        for (int i = 0; i < 4; i++) {
            const std::string name = std::to_string(i);
            json f = std::string(form) == "hash" ? ours["frames"][name] : ours["frames"][size_t(i)];
            EXPECT_EQ(got["textures"][name]["frame"], f["frame"]) << form << " " << name;
            EXPECT_EQ(got["textures"][name]["rotate"], 0) << form << " " << name;
        }
    }
}

// A packer's atlas with plain, rotated, and trimmed and rotated frames over
// a 20x10 sheet: each sprite comes in as the framework maps it, pixel for
// pixel, with the trimmed-away border transparent.
TEST(ZeptoolInteropAtlas, RotatedAndTrimmedFramesComeInAsTheFrameworkMapsThem) {
    ZT_NEED_NPM(std::string("pixi.js"));
    zep_temp_dir d;
    block sheet = wallocblock(20, 10);
    for (int i = 0; i < 200; i++) wblockpixels(sheet)[i] = uint8_t(1 + i % 255);
    zt_write_set(d.file("one.spr"), zt_test_palette(), {{0, sheet}});
    ASSERT_EQ(zt_run(d, {"export", "one.spr", "s.png", "--sheet"}).status, 0);
    std::ofstream(d.file("s.json")) << R"({"frames": {
        "1": {"frame": {"x": 0, "y": 0, "w": 3, "h": 2}, "rotated": false, "trimmed": false,
              "spriteSourceSize": {"x": 0, "y": 0, "w": 3, "h": 2}, "sourceSize": {"w": 3, "h": 2}},
        "2": {"frame": {"x": 4, "y": 0, "w": 5, "h": 3}, "rotated": true, "trimmed": false,
              "spriteSourceSize": {"x": 0, "y": 0, "w": 5, "h": 3}, "sourceSize": {"w": 5, "h": 3}},
        "3": {"frame": {"x": 10, "y": 2, "w": 4, "h": 2}, "rotated": true, "trimmed": true,
              "spriteSourceSize": {"x": 1, "y": 3, "w": 4, "h": 2}, "sourceSize": {"w": 6, "h": 7}}},
        "meta": {"image": "s.png", "size": {"w": 20, "h": 10}, "scale": "1"}})";
    auto r = zt_run(d, {"import", "o.spr", "--sheet", "s.png"});
    ASSERT_EQ(r.status, 0) << r.errors;
    r = zt_node(d, "spritesheet.js", "s.json");
    ASSERT_EQ(r.status, 0) << r.errors;
    json got = json::parse(r.output, nullptr, false);
    ASSERT_FALSE(got.is_discarded()) << r.output;
    std::vector<block> set(ZT_SLOTS, nullptr);
    uint8_t pal[768];
    ASSERT_EQ(wloadsprites(pal, d.file("o.spr").c_str(), set.data(), 0, SPRITE_LAST_SLOT), 0);
    for (int n : {1, 2, 3}) {
        const json& t = got["textures"][std::to_string(n)];
        block b = set[size_t(n)];
        ASSERT_TRUE(b) << n;
        ASSERT_EQ(wgetblockwidth(b), t["orig"]["w"].get<int>()) << n;
        ASSERT_EQ(wgetblockheight(b), t["orig"]["h"].get<int>()) << n;
        const bool trimmed = !t["trim"].is_null();
        const int tx = trimmed ? t["trim"]["x"].get<int>() : 0, ty = trimmed ? t["trim"]["y"].get<int>() : 0;
        const int tw = trimmed ? t["trim"]["w"].get<int>() : wgetblockwidth(b);
        const int th = trimmed ? t["trim"]["h"].get<int>() : wgetblockheight(b);
        const json& c = t["corners"];
        for (int y = 0; y < wgetblockheight(b); y++)
            for (int x = 0; x < wgetblockwidth(b); x++) {
                int want = 0;
                if (x >= tx && x < tx + tw && y >= ty && y < ty + th) {
                    // The pixel's centre through the corners the framework gives.
                    const double u = (x - tx + 0.5) / tw, v = (y - ty + 0.5) / th;
                    const double sx = c[0][0].get<double>() + (c[1][0].get<double>() - c[0][0].get<double>()) * u +
                                      (c[3][0].get<double>() - c[0][0].get<double>()) * v;
                    const double sy = c[0][1].get<double>() + (c[1][1].get<double>() - c[0][1].get<double>()) * u +
                                      (c[3][1].get<double>() - c[0][1].get<double>()) * v;
                    want = 1 + int(sx * 20) + 20 * int(sy * 10);
                }
                ASSERT_EQ(wblockpixels(b)[y * wgetblockwidth(b) + x], want) << "slot " << n << " at " << x << "," << y;
            }
    }
    EXPECT_EQ(got["textures"]["2"]["rotate"], 2);
    wfreesprites(set.data(), 0, SPRITE_LAST_SLOT);
}

// Tiled's own renderer, headless: the tile the walk list starts on shows
// each frame of the list at its time.
TEST(ZeptoolInteropAtlas, TheTileMapEditorsRendererPlaysTheTilesetsAnimation) {
    const char* raster = "/usr/bin/tmxrasterizer";
    ZEP_NEED(zep_have_program(raster), raster << " (Debian's tiled)");
    zep_temp_dir d;
    write_lists(d);
    auto r = zt_run(d, {"export", "set.spr", "s.png", "--sheet", "--ani", "walk.ani,idle.ani", "--unit", "20",
                        "--tsx", "s.tsx"});
    ASSERT_EQ(r.status, 0) << r.errors;
    // One 6x5 tile: the walk's first frame, slot 3, is tile 0.
    std::ofstream(d.file("m.tmx"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"1\" height=\"1\" "
           "tilewidth=\"6\" tileheight=\"5\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n"
           " <tileset firstgid=\"1\" source=\"s.tsx\"/>\n"
           " <layer id=\"1\" name=\"l\" width=\"1\" height=\"1\"><data encoding=\"csv\">1</data></layer>\n"
           "</map>\n";
    const zt_bytes pal = zt_test_palette();
    std::map<int, block> sprites;
    sprites[3] = zt_sprite(4, 5, 1);
    sprites[4] = zt_sprite(6, 2, 2);
    // walk: slot 3 for 100 ms, 4 for 140, 3 for 20, then again.
    const struct {
        int ms, slot;
    } times[] = {{0, 3}, {50, 3}, {150, 4}, {230, 4}, {250, 3}, {270, 3}, {400, 4}};
    for (const auto& t : times) {
        const std::string out = "t" + std::to_string(t.ms) + ".png";
        r = zep_test_run(d.path, {raster, "--advance-animations", std::to_string(t.ms), "m.tmx", out},
                         {"QT_QPA_PLATFORM=offscreen"});
        ASSERT_EQ(r.status, 0) << t.ms << ": " << r.errors;
        zt_bytes png = zep_test_read(d.file(out));
        zt_png_image img;
        std::string err;
        ASSERT_TRUE(zt_png_decode(png.data(), png.size(), img, err)) << t.ms << ": " << err;
        ASSERT_EQ(img.width, 6) << t.ms;
        ASSERT_EQ(img.height, 5) << t.ms;
        std::vector<uint8_t> rgba = img.indexed ? std::vector<uint8_t>() : img.rgba;
        ASSERT_FALSE(img.indexed) << t.ms;
        block b = sprites[t.slot];
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 6; x++) {
                const int p = x < wgetblockwidth(b) && y < wgetblockheight(b) ? wblockpixels(b)[y * wgetblockwidth(b) + x] : 0;
                const uint8_t* got = rgba.data() + (y * 6 + x) * 4;
                if (p == 0) {
                    EXPECT_EQ(got[3], 0) << t.ms << " ms at " << x << "," << y;
                    continue;
                }
                const std::vector<int> want = {zt_to8(pal[p * 3]), zt_to8(pal[p * 3 + 1]), zt_to8(pal[p * 3 + 2]), 255};
                EXPECT_EQ((std::vector<int>{got[0], got[1], got[2], got[3]}), want)
                    << t.ms << " ms (slot " << t.slot << ") at " << x << "," << y;
            }
    }
    for (auto& s : sprites) wfreeblock(s.second);
}

}  // namespace
