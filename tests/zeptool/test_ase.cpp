// .aseprite files: sets out and back byte for byte, files of several layers,
// depths and links composed as they show, and files that are refused.
#include <sys/stat.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "tests/zeptool/zt_fixtures.h"
#include "tools/zeptool/ztase.h"

namespace {

using nlohmann::json;

// The test palette with entries 200-209 repeating 10-19: duplicates stay.
zt_bytes palette_with_duplicates() {
    zt_bytes p = zt_test_palette();
    for (int i = 200; i < 210; i++) memcpy(&p[size_t(i) * 3], &p[size_t(i - 190) * 3], 3);
    return p;
}

// An animation list of 81 lines as the editor saves one: slot 0, then
// slots 1-80, "-1 0" past those given.
std::string ani81(const std::vector<std::pair<int, int>>& slots) {
    std::string s;
    for (size_t i = 0; i < 81; i++)
        s += i < slots.size() ? std::to_string(slots[i].first) + " " + std::to_string(slots[i].second) + "\n" : "-1 0\n";
    return s;
}

// The same with slot 0 empty and the frames from slot 1, as the panel edits.
std::string ani(const std::vector<std::pair<int, int>>& frames) {
    std::vector<std::pair<int, int>> slots = {{-1, 0}};
    slots.insert(slots.end(), frames.begin(), frames.end());
    return ani81(slots);
}

void write_set(const zep_temp_dir& d) {
    zt_write_set(d.file("set.spr"), palette_with_duplicates(),
                 {{0, zt_sprite(64, 64, 5)}, {3, zt_sprite(4, 5, 1)}, {4, zt_sprite(6, 2, 2)}, {9, zt_sprite(3, 3, 3)},
                  {2000, zt_sprite(1, 1, 7)}});
    std::ofstream(d.file("walk.ani")) << ani({{3, 5}, {4, 7}, {3, 1}});
    std::ofstream(d.file("rest.ani")) << ani({{0, 20}, {9, 0}, {2000, 2000}});
    // Slot 0 holds a sprite: the playback shows it first, once.
    std::ofstream(d.file("lead.ani")) << ani81({{4, 3}, {3, 5}, {9, 2}, {0, 1}, {2000, 4}});
    // After "Clear All" every slot from 1 on holds sprite 0 with no delay;
    // then two frames set, and a list whose end was moved before frames it
    // still holds.
    std::vector<std::pair<int, int>> cleared(81, {0, 0});
    cleared[0] = {-1, 0};
    std::ofstream(d.file("cleared.ani")) << ani81(cleared);
    cleared[1] = {3, 5}, cleared[2] = {4, 7};
    std::ofstream(d.file("recleared.ani")) << ani81(cleared);
    std::ofstream(d.file("cut.ani")) << ani81({{-1, 0}, {3, 5}, {-1, 7}, {4, 7}, {9, 1}});
}

TEST(ZeptoolAse, ASetComesBackByteForByteWithItsLists) {
    struct {
        const char* what;
        const char* file;
        std::vector<std::string> args;   // to export
        std::vector<std::string> lists;  // read back and compared with the originals
        std::vector<std::string> back;   // to import
    } cases[] = {
        {"every slot a frame", "s.aseprite", {}, {}, {}},
        {"the lists' frames, a slot shown twice linked", "s.aseprite", {"--ani", "walk.ani,rest.ani", "--unit", "20"},
         {"walk.ani", "rest.ani"}, {"--unit", "20"}},
        {"the .ase extension, the editor's unit", "s.ase", {"--ani", "rest.ani,walk.ani"}, {"walk.ani", "rest.ani"}, {}},
        {"a list whose slot 0 holds a sprite", "s.aseprite", {"--ani", "lead.ani,walk.ani"}, {"lead.ani", "walk.ani"},
         {}},
        {"lists saved after Clear All, and one with frames past its end", "s.aseprite",
         {"--ani", "cleared.ani,recleared.ani,cut.ani,rest.ani"}, {"cleared.ani", "recleared.ani", "cut.ani"}, {}},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        write_set(d);
        std::vector<std::string> args = {"export", "set.spr", c.file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = zt_run(d, args);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        ASSERT_EQ(mkdir(d.file("back").c_str(), 0777), 0);
        std::vector<std::string> back = {"import", "back/set.spr", c.file};
        back.insert(back.end(), c.back.begin(), c.back.end());
        r = zt_run(d, back);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        EXPECT_EQ(r.errors, "") << c.what;
        EXPECT_EQ(zep_test_read(d.file("back/set.spr")), zep_test_read(d.file("set.spr"))) << c.what;
        for (const std::string& l : c.lists) {
            const zt_bytes got = zep_test_read(d.file("back/" + l)), want = zep_test_read(d.file(l));
            EXPECT_EQ(std::string(got.begin(), got.end()), std::string(want.begin(), want.end())) << c.what << ": " << l;
        }
    }
}

TEST(ZeptoolAse, ListsComeBackAsSavedOnlyWhileTheFileStillShowsTheirFrames) {
    std::vector<std::pair<int, int>> recleared(81, {0, 0});
    recleared[0] = {-1, 0}, recleared[1] = {3, 5}, recleared[2] = {4, 7};
    struct {
        const char* what;
        std::vector<std::string> args, back;
        std::function<void(zt_ase_file&)> edit;  // the file changed by another program
        const char* list;
        std::string want;
    } cases[] = {
        {"slots left out of the file are passed over", {"--slots", "3-2000"}, {}, nullptr, "recleared.ani",
         ani81(recleared)},
        {"frames renumbered with --first", {}, {"--first", "100"}, nullptr, "lead.ani",
         ani({{100, 3}, {101, 5}, {102, 2}, {103, 1}, {104, 4}})},
        {"another unit on the way back", {}, {"--unit", "20"}, nullptr, "cut.ani", ani({{3, 3}})},
        {"a frame's duration changed", {}, {},
         [](zt_ase_file& f) {
             for (auto& t : f.tags)
                 if (t.name == "cut") f.frames[t.from].duration = 70;
         },
         "cut.ani", ani({{3, 7}})},
        {"a tag played backwards", {}, {},
         [](zt_ase_file& f) {
             for (auto& t : f.tags) t.direction = 1;
         },
         "lead.ani", ani({{2000, 4}, {0, 1}, {9, 2}, {3, 5}, {4, 3}})},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        write_set(d);
        std::vector<std::string> args = {"export", "set.spr", "s.aseprite", "--ani", "lead.ani,recleared.ani,cut.ani"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = zt_run(d, args);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        if (c.edit) {
            const zt_bytes in = zep_test_read(d.file("s.aseprite"));
            zt_ase_file f;
            std::string err;
            ASSERT_TRUE(zt_ase_decode(in.data(), in.size(), f, err)) << c.what << ": " << err;
            c.edit(f);
            std::vector<uint8_t> out;
            ASSERT_TRUE(zt_ase_encode(f, out, err)) << c.what << ": " << err;
            zep_test_write(d.file("s.aseprite"), out);
        }
        ASSERT_EQ(mkdir(d.file("back").c_str(), 0777), 0);
        std::vector<std::string> back = {"import", "back/set.spr", "s.aseprite"};
        back.insert(back.end(), c.back.begin(), c.back.end());
        r = zt_run(d, back);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        const zt_bytes got = zep_test_read(d.file(std::string("back/") + c.list));
        EXPECT_EQ(std::string(got.begin(), got.end()), c.want) << c.what;
    }
}

TEST(ZeptoolAse, AnIndependentParserReadsFramesDurationsTagsAndTheWholePalette) {
    ZT_NEED_NPM(std::string("ase-parser"));
    zep_temp_dir d;
    write_set(d);
    auto r = zt_run(d, {"export", "set.spr", "s.aseprite", "--ani", "walk.ani,rest.ani", "--unit", "20"});
    ASSERT_EQ(r.status, 0) << r.errors;
    r = zt_node(d, "aseread.js", "s.aseprite");
    ASSERT_EQ(r.status, 0) << r.errors;
    json got = json::parse(r.output, nullptr, false);
    ASSERT_FALSE(got.is_discarded()) << r.output;
    EXPECT_EQ(got["width"], 64);
    EXPECT_EQ(got["height"], 64);
    EXPECT_EQ(got["depth"], 8);
    const zt_bytes pal = palette_with_duplicates();
    json colours = json::array();
    for (int i = 0; i < 256; i++)
        colours.push_back({zt_to8(pal[size_t(i) * 3]), zt_to8(pal[size_t(i) * 3 + 1]), zt_to8(pal[size_t(i) * 3 + 2]), 255});
    EXPECT_EQ(got["palette"], colours);
    EXPECT_EQ(got["tags"], json::parse(R"([{"name": "walk", "from": 0, "to": 2, "direction": "Forward"},
                                            {"name": "rest", "from": 3, "to": 5, "direction": "Forward"}])"));
    // Frames: walk 3, 4, 3 then rest 0, 9, 2000; the second 3 links to frame 0.
    const struct {
        int slot, w, h, seed, ms;
        bool linked;
    } frames[] = {{3, 4, 5, 1, 100, false}, {4, 6, 2, 2, 140, false}, {3, 4, 5, 1, 20, true},
                  {0, 64, 64, 5, 400, false}, {9, 3, 3, 3, 0, false}, {2000, 1, 1, 7, 40000, false}};
    ASSERT_EQ(got["frames"].size(), 6u);
    for (size_t i = 0; i < 6; i++) {
        const json& f = got["frames"][i];
        EXPECT_EQ(f["duration"], frames[i].ms) << "frame " << i;
        ASSERT_EQ(f["cels"].size(), 1u) << "frame " << i;
        const json& c = f["cels"][0];
        EXPECT_EQ(c["type"], frames[i].linked ? 1 : 2) << "frame " << i;
        EXPECT_EQ((std::vector<int>{c["x"], c["y"], c["w"], c["h"]}), (std::vector<int>{0, 0, frames[i].w, frames[i].h}))
            << "frame " << i;
        block b = zt_sprite(frames[i].w, frames[i].h, frames[i].seed);
        EXPECT_EQ(c["pixels"], std::vector<int>(wblockpixels(b), wblockpixels(b) + frames[i].w * frames[i].h))
            << "frame " << i;
        wfreeblock(b);
    }
}

TEST(ZeptoolAse, InfoDescribesTheFileByItsContent) {
    zep_temp_dir d;
    write_set(d);
    ASSERT_EQ(zt_run(d, {"export", "set.spr", "s.aseprite", "--ani", "walk.ani,rest.ani", "--unit", "20"}).status, 0);
    ASSERT_EQ(rename(d.file("s.aseprite").c_str(), d.file("s.bin").c_str()), 0);
    auto r = zt_run(d, {"info", "--json", "s.bin"});
    ASSERT_EQ(r.status, 0) << r.errors;
    json got = json::parse(r.output, nullptr, false);
    EXPECT_EQ(got, json::parse(R"({"file": "s.bin", "kind": "animation", "format": "ASEPRITE", "width": 64,
        "height": 64, "depth": "indexed", "frames": 6, "layers": 1, "duration_ms": 40660,
        "tags": [{"name": "walk", "from": 0, "to": 2}, {"name": "rest", "from": 3, "to": 5}]})"));
}

// Files built here with layers, depths and links that our writer never
// uses, read back through the import command.
struct layered {
    zt_ase_file f;
    layered(int w, int h, uint16_t depth) {
        f.width = w;
        f.height = h;
        f.depth = depth;
        f.palette_entries = 256;
        const zt_bytes pal = zt_test_palette();
        for (int i = 0; i < 256; i++) {
            for (int c = 0; c < 3; c++) f.palette[i * 4 + c] = zt_to8(pal[size_t(i) * 3 + size_t(c)]);
            f.palette[i * 4 + 3] = 255;
        }
    }
    zt_ase_layer& layer(const char* name, uint16_t flags = ZT_ASE_VISIBLE, uint8_t opacity = 255, uint16_t type = 0,
                        uint16_t level = 0) {
        zt_ase_layer l;
        l.name = name;
        l.flags = flags;
        l.opacity = opacity;
        l.type = type;
        l.child_level = level;
        f.layers.push_back(l);
        return f.layers.back();
    }
    void cel(size_t frame, uint16_t layer, int x, int y, int w, int h, std::vector<uint8_t> px, uint8_t opacity = 255) {
        while (f.frames.size() <= frame) f.frames.emplace_back();
        zt_ase_cel c;
        c.layer = layer;
        c.x = int16_t(x);
        c.y = int16_t(y);
        c.w = w;
        c.h = h;
        c.opacity = opacity;
        c.pixels = px;
        f.frames[frame].cels.push_back(c);
    }
    void link(size_t frame, uint16_t layer, int to) {
        while (f.frames.size() <= frame) f.frames.emplace_back();
        zt_ase_cel c;
        c.layer = layer;
        c.linked_frame = to;
        f.frames[frame].cels.push_back(c);
    }
    void save(const std::string& path) {
        std::vector<uint8_t> out;
        std::string err;
        ASSERT_TRUE(zt_ase_encode(f, out, err)) << err;
        zep_test_write(path, out);
    }
};

// Palette entry i of the test palette as RGBA bytes.
std::vector<uint8_t> rgba_of(int i) {
    const zt_bytes pal = zt_test_palette();
    return {zt_to8(pal[size_t(i) * 3]), zt_to8(pal[size_t(i) * 3 + 1]), zt_to8(pal[size_t(i) * 3 + 2]), 255};
}

std::vector<uint8_t> cat(std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The test palette with grey entries at 85 (21, 21, 21) and 170 (42, 42, 42),
// the 8-bit greys 85 and 170.
zt_bytes grey_palette() {
    zt_bytes p = zt_test_palette();
    for (int c = 0; c < 3; c++) p[85 * 3 + c] = 21, p[170 * 3 + c] = 42;
    return p;
}

// Files of several layers, depths, links and tags, each 2x2, and the slots
// their frames give.
struct layered_case {
    const char* what;
    uint16_t depth;
    std::function<void(layered&)> build;
    std::vector<std::vector<uint8_t>> want;  // each slot's pixels from 0
    std::vector<std::string> args;
};
const std::vector<layered_case>& layered_cases() {
    static const std::vector<layered_case> cases = {
        {"upper layers over lower ones, colour 0 showing through, a hidden layer and a hidden group left out", 8,
         [](layered& a) {
             a.layer("bottom");
             a.layer("top");
             a.layer("hidden", 0);
             a.layer("group", 0, 255, ZT_ASE_GROUP);
             a.layer("in the hidden group", ZT_ASE_VISIBLE, 255, 0, 1);
             a.cel(0, 0, 0, 0, 2, 2, {1, 2, 3, 4});
             a.cel(0, 1, 1, 0, 1, 2, {0, 9});
             a.cel(0, 2, 0, 0, 2, 2, {7, 7, 7, 7});
             a.cel(0, 4, 0, 0, 2, 2, {8, 8, 8, 8});
         },
         {{1, 2, 3, 9}},
         {}},
        {"cels off the canvas are cut, a linked cel repeats its frame, tags in both ping-pong directions", 8,
         [](layered& a) {
             a.layer("l");
             a.cel(0, 0, -1, -1, 2, 2, {5, 5, 5, 6});
             a.link(1, 0, 0);
             a.cel(2, 0, 1, 1, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
             for (int k = 0; k < 3; k++) a.f.frames[size_t(k)].duration = uint16_t(10 * (k + 1));
             a.f.tags.push_back({0, 2, 2, "bounce", ""});
             a.f.tags.push_back({1, 2, 3, "back", ""});
         },
         {{6, 0, 0, 0}, {6, 0, 0, 0}, {0, 0, 0, 1}},
         {}},
        {"a background layer's colour 0 covers what is under it", 8,
         [](layered& a) {
             a.layer("under");
             a.layer("background", ZT_ASE_VISIBLE | ZT_ASE_BACKGROUND);
             a.cel(0, 0, 0, 0, 2, 2, {4, 4, 4, 4});
             a.cel(0, 1, 0, 0, 2, 2, {0, 3, 0, 3});
         },
         {{0, 3, 0, 3}},
         {}},
        {"a half-opaque layer goes through colour and is matched again with --nearest", 8,
         [](layered& a) {
             a.layer("base");
             a.layer("half", ZT_ASE_VISIBLE, 128);
             a.cel(0, 0, 0, 0, 2, 2, {10, 10, 10, 10});
             a.cel(0, 1, 0, 0, 1, 1, {10});
         },
         {{10, 10, 10, 10}},
         {"--nearest"}},
        {"an RGBA file, alpha under 128 transparent", 32,
         [](layered& a) {
             a.layer("rgba");
             a.cel(0, 0, 0, 0, 2, 2, cat({rgba_of(20), {0, 0, 0, 0}, rgba_of(21), {9, 9, 9, 100}}));
         },
         {{20, 0, 21, 0}},
         {}},
        {"a grey file: grey and alpha, a cel's opacity taking its pixel's alpha under 128", 16,
         [](layered& a) {
             a.layer("grey");
             a.layer("over");
             a.cel(0, 0, 0, 0, 2, 2, {85, 255, 0, 0, 170, 255, 170, 50});
             a.cel(0, 1, 1, 0, 1, 1, {170, 255}, 100);
         },
         {{85, 0, 170, 0}},
         {}},
    };
    return cases;
}

TEST(ZeptoolAse, LayersAndLinksAreFlattenedAsTheFileShowsThem) {
    for (const layered_case& c : layered_cases()) {
        zep_temp_dir d;
        layered a(2, 2, c.depth);
        c.build(a);
        a.save(d.file("in.aseprite"));
        // Files without a palette take the set's from --palette.
        const zt_bytes pal = c.depth == 16 ? grey_palette() : zt_test_palette();
        std::vector<std::string> args = {"import", "o.spr", "in.aseprite"};
        if (c.depth != 8) args.insert(args.end(), {"--palette", "p.pal"});
        zep_test_write(d.file("p.pal"), pal);
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = zt_run(d, args);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        std::vector<block> set(ZT_SLOTS, nullptr);
        uint8_t got_pal[768];
        ASSERT_EQ(wloadsprites(got_pal, d.file("o.spr").c_str(), set.data(), 0, SPRITE_LAST_SLOT), 0);
        EXPECT_EQ(zt_bytes(got_pal, got_pal + 768), pal) << c.what;
        for (size_t n = 0; n < c.want.size(); n++) {
            ASSERT_TRUE(set[n]) << c.what << ": slot " << n;
            EXPECT_EQ(std::vector<uint8_t>(wblockpixels(set[n]), wblockpixels(set[n]) + 4), c.want[n])
                << c.what << ": slot " << n;
        }
        EXPECT_FALSE(set[c.want.size()]) << c.what;
        wfreesprites(set.data(), 0, SPRITE_LAST_SLOT);
    }
}

// The same files read by the independent parser: what it finds in each
// layer, cel and tag is what our reader finds, so that the files the tests
// above import hold what they mean to.
TEST(ZeptoolAse, AnIndependentParserReadsTheLayeredFilesAsWeDo) {
    ZT_NEED_NPM(std::string("ase-parser"));
    const char* directions[] = {"Forward", "Reverse", "Ping-pong", "Ping-pong Reverse"};
    for (const layered_case& c : layered_cases()) {
        zep_temp_dir d;
        layered a(2, 2, c.depth);
        c.build(a);
        a.save(d.file("in.aseprite"));
        const zt_bytes bytes = zep_test_read(d.file("in.aseprite"));
        zt_ase_file f;
        std::string err;
        ASSERT_TRUE(zt_ase_decode(bytes.data(), bytes.size(), f, err)) << c.what << ": " << err;
        json want = {{"width", f.width}, {"height", f.height}, {"depth", f.depth}};
        for (const zt_ase_layer& l : f.layers)
            want["layers"].push_back({{"name", l.name},
                                      {"visible", (l.flags & ZT_ASE_VISIBLE) != 0},
                                      {"background", (l.flags & ZT_ASE_BACKGROUND) != 0},
                                      {"type", l.type},
                                      {"level", l.child_level},
                                      {"blend", l.blend},
                                      {"opacity", l.opacity}});
        for (size_t k = 0; k < f.frames.size(); k++) {
            json cels = json::array();
            for (const zt_ase_cel& cel : f.frames[k].cels) {
                // A linked cel shows the pixels of the cel it names.
                const zt_ase_cel* shown = zt_ase_cel_at(f, k, cel.layer);
                ASSERT_TRUE(shown) << c.what;
                json j = {{"layer", cel.layer}, {"type", cel.linked_frame >= 0 ? 1 : 2}, {"w", shown->w},
                          {"h", shown->h}, {"pixels", shown->pixels}};
                if (cel.linked_frame >= 0) j["link"] = cel.linked_frame;
                else j.update({{"x", cel.x}, {"y", cel.y}, {"opacity", cel.opacity}});
                cels.push_back(j);
            }
            want["frames"].push_back({{"duration", f.frames[k].duration}, {"cels", cels}});
        }
        want["tags"] = json::array();
        for (const zt_ase_tag& t : f.tags)
            want["tags"].push_back({{"name", t.name}, {"from", t.from}, {"to", t.to}, {"direction", directions[t.direction & 3]}});

        auto r = zt_node(d, "aseread.js", "in.aseprite");
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        json got = json::parse(r.output, nullptr, false);
        ASSERT_FALSE(got.is_discarded()) << c.what << ": " << r.output;
        for (json& fr : got["frames"])
            for (json& cel : fr["cels"]) {
                if (cel["type"] == 1) cel.erase("x"), cel.erase("y"), cel.erase("opacity");
                else cel.erase("link");
            }
        got.erase("palette");
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST(ZeptoolAse, TagsBecomeListsBesideTheSetInTheirDirection) {
    zep_temp_dir d;
    layered a(1, 1, 8);
    a.layer("l");
    for (int k = 0; k < 4; k++) {
        a.cel(size_t(k), 0, 0, 0, 1, 1, {uint8_t(k + 1)});
        a.f.frames[size_t(k)].duration = uint16_t(10 * (k + 1));
    }
    const struct {
        const char* name;
        uint16_t from, to;
        uint8_t direction;
    } tags[] = {{"run", 0, 3, 0}, {"back", 1, 3, 1}, {"bounce", 0, 3, 2}, {"a/b", 2, 2, 0}};
    for (const auto& t : tags) {
        zt_ase_tag tag;
        tag.name = t.name;
        tag.from = t.from;
        tag.to = t.to;
        tag.direction = t.direction;
        a.f.tags.push_back(tag);
    }
    a.save(d.file("in.aseprite"));
    ASSERT_EQ(mkdir(d.file("out").c_str(), 0777), 0);
    auto r = zt_run(d, {"import", "out/o.spr", "in.aseprite", "--first", "10"});
    ASSERT_EQ(r.status, 0) << r.errors;
    const struct {
        const char* file;
        std::vector<std::pair<int, int>> frames;
    } want[] = {{"run.ani", {{10, 1}, {11, 2}, {12, 3}, {13, 4}}},
                {"back.ani", {{13, 4}, {12, 3}, {11, 2}}},
                {"bounce.ani", {{10, 1}, {11, 2}, {12, 3}, {13, 4}, {12, 3}, {11, 2}}},
                {"a_b.ani", {{12, 3}}}};
    for (const auto& w : want) {
        zt_bytes got = zep_test_read(d.file(std::string("out/") + w.file));
        EXPECT_EQ(std::string(got.begin(), got.end()), ani(w.frames)) << w.file;
    }
}

TEST(ZeptoolAse, LargeFramesAreRefusedOrCutToWhatHasPixels) {
    zep_temp_dir d;
    layered a(100, 80, 8);
    a.layer("l");
    std::vector<uint8_t> px(size_t(70) * 10, 0);
    px[0] = 1;
    px[px.size() - 1] = 2;
    a.cel(0, 0, 20, 30, 70, 10, px);
    a.save(d.file("big.aseprite"));
    auto r = zt_run(d, {"import", "o.spr", "big.aseprite"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("big.aseprite: frame 0 is 100x80, larger than the editor's 64x64 sprites; give --crop"),
              std::string::npos)
        << r.errors;
    EXPECT_FALSE(std::ifstream(d.file("o.spr")).good());
    r = zt_run(d, {"import", "o.spr", "big.aseprite", "--crop"});
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<block> set(ZT_SLOTS, nullptr);
    uint8_t pal[768];
    ASSERT_EQ(wloadsprites(pal, d.file("o.spr").c_str(), set.data(), 0, SPRITE_LAST_SLOT), 0);
    ASSERT_TRUE(set[0]);
    // The pixels span 70x10 from (20, 30): the first 64 columns of it are kept.
    EXPECT_EQ(wgetblockwidth(set[0]), 64);
    EXPECT_EQ(wgetblockheight(set[0]), 10);
    EXPECT_EQ(wblockpixels(set[0])[0], 1);
    wfreesprites(set.data(), 0, SPRITE_LAST_SLOT);
}

TEST(ZeptoolAse, DamagedFilesAreRefusedWithTheReason) {
    zep_temp_dir d;
    write_set(d);
    ASSERT_EQ(zt_run(d, {"export", "set.spr", "s.aseprite"}).status, 0);
    const zt_bytes good = zep_test_read(d.file("s.aseprite"));
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        zt_bytes b = good;
        for (size_t i = 0; i < bytes.size(); i++) b[at + i] = bytes[i];
        return b;
    };
    struct {
        const char* what;
        zt_bytes bytes;
        const char* message;
    } cases[] = {
        {"cut in the first frame", zt_bytes(good.begin(), good.begin() + 200), "frame 0 is damaged or cut short"},
        {"a frame's magic wrong", with(128 + 4, {0, 0}), "frame 0 is damaged"},
        {"a colour depth of 7", with(12, {7, 0}), "a colour depth of 7 bits"},
        {"no size", with(8, {0, 0}), "a size of 0x"},
        {"a chunk larger than its frame", with(128 + 16, {0xFF, 0xFF, 0, 0}), "reaches past its frame"},
        // The first cel's compressed pixels: after the header, the frame's,
        // the palette chunk (26 + 256 x 6 bytes), the layer chunk (31) and
        // the cel's own fields (26), past the stream's first bytes.
        {"the compressed pixels damaged", with(128 + 16 + 1562 + 31 + 26 + 4, {1, 2, 3, 4, 5, 6, 7, 8}),
         "compressed pixels are damaged"},
    };
    for (auto& c : cases) {
        zep_test_write(d.file("bad.aseprite"), c.bytes);
        auto r = zt_run(d, {"import", "o.spr", "bad.aseprite"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << ": " << r.errors;
        EXPECT_FALSE(std::ifstream(d.file("o.spr")).good()) << c.what;
    }
}

}  // namespace
