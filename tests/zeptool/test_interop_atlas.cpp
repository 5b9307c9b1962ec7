// Our atlases as a game framework's own parsers read them under node: every
// frame with its rectangle, slot and duration, and the animations built from
// the frame tags.
#include <nlohmann/json.hpp>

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
