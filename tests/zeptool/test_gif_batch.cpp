// GIF timing, loops and scale as Pillow and ffprobe play them; info on GIFs
// and --json for scripts; batch conversion.
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/zeptool/zt_fixtures.h"
#include "toolkit/formats/wpcx.h"

namespace {

using nlohmann::json;

void write_anim(const zep_temp_dir& d) {
    zt_write_set(d.file("set.spr"), zt_test_palette(), {{1, zt_sprite(6, 8, 1)}, {2, zt_sprite(4, 4, 2)}});
    // Delays of 1, 0 and 5 units.
    std::ofstream(d.file("a.ani")) << "1 1\n2 0\n1 5\n-1 0\n";
}

TEST(ZeptoolGif, DurationsLoopsAndScaleAsPillowPlaysThem) {
    ZT_NEED_PILLOW();
    struct {
        const char* what;
        std::vector<std::string> extra;
        const char* warning;  // "" for none
        const char* durations;
        int loop, scale;
    } cases[] = {
        {"short frames are warned of", {}, "a.gif: 2 of 3 frames last under 2 hundredths of a second", "[10, 0, 50]",
         0, 1},
        {"--min-delay raises them", {"--min-delay", "2"}, "", "[20, 20, 50]", 0, 1},
        {"--loop and --scale", {"--loop", "3", "--scale", "3", "--unit", "20"}, "a.gif: 1 of 3 frames", "[20, 0, 100]",
         3, 3},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        write_anim(d);
        std::vector<std::string> args = {"gif", "set.spr", "a.ani", "a.gif"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto r = zt_run(d, args);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        if (*c.warning) {
            EXPECT_NE(r.errors.find(std::string("zeptool: warning: ") + c.warning), std::string::npos)
                << c.what << ": " << r.errors;
        } else {
            EXPECT_EQ(r.errors, "") << c.what;
        }
        const std::string s = std::to_string(c.scale);
        r = zt_python(d, "from PIL import Image\n"
                         "im = Image.open('a.gif')\n"
                         "d = []\n"
                         "for i in range(im.n_frames):\n"
                         "    im.seek(i)\n"
                         "    d.append(im.info['duration'])\n"
                         "assert d == " + std::string(c.durations) + ", d\n"
                         "assert im.info.get('loop') == " + std::to_string(c.loop) + ", im.info\n"
                         "assert im.size == (6 * " + s + ", 8 * " + s + "), im.size\n"
                         "im.seek(0)\n"
                         "px = im.convert('P') if im.mode != 'P' else im\n"
                         "for y in range(8 * " + s + "):\n"
                         "    for x in range(6 * " + s + "):\n"
                         "        assert px.getpixel((x, y)) == px.getpixel((x // " + s + " * " + s + ", y // " + s + " * " + s + ")), (x, y)\n");
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.errors;
    }
}

// The file holds delays of 2, 2 and 5 hundredths of a second.
TEST(ZeptoolGif, FfprobeTakesTheDurationsAsWritten) {
    const char* ffprobe = "/usr/bin/ffprobe";
    ZEP_NEED(zep_have_program(ffprobe), ffprobe << " (ffmpeg)");
    zep_temp_dir d;
    write_anim(d);
    ASSERT_EQ(zt_run(d, {"gif", "set.spr", "a.ani", "a.gif", "--min-delay", "2"}).status, 0);
    auto r = zep_test_run(d.path, {ffprobe, "-v", "error", "-select_streams", "v", "-show_entries",
                                   "packet=duration_time", "-of", "csv=p=0", "a.gif"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "0.020000\n0.020000\n0.050000\n");
}

TEST(ZeptoolInfo, DescribesGifsAndSpeaksJsonForScripts) {
    zep_temp_dir d;
    write_anim(d);
    ASSERT_EQ(zt_run(d, {"gif", "set.spr", "a.ani", "a.gif", "--loop", "2"}).status, 0);
    auto r = zt_run(d, {"info", "a.gif"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output,
              "a.gif: GIF, 6x8, 3 frames, 0.06 s in all, loop count 2\n"
              "  2 frames under 2 hundredths of a second (shown for a tenth by browsers)\n");

    ASSERT_EQ(zt_run(d, {"lib", "create", "res.dat", "set.spr", "a.ani"}).status, 0);
    zep_test_write(d.file("game.pal"), zt_test_palette());
    r = zt_run(d, {"info", "--json", "a.gif", "set.spr", "game.pal", "res.dat", "a.ani"});
    ASSERT_EQ(r.status, 0) << r.errors;
    struct {
        const char* what;
        const char* want;  // fields the line holds
    } cases[] = {
        {"gif", R"({"file": "a.gif", "kind": "animation", "format": "GIF", "width": 6, "height": 8, "frames": 3,
                   "duration_cs": 6, "short_frames": 2, "loop": 2})"},
        {"set", R"({"file": "set.spr", "kind": "sprite set", "version": 4, "slots": [1, 2]})"},
        {"palette", R"({"file": "game.pal", "kind": "palette", "form": "raw",
                       "palette": {"entries": 256, "distinct": 256}})"},
        {"library", R"({"file": "res.dat", "kind": "data library", "password": false})"},
        {"ani", R"({"file": "a.ani", "kind": "animation list", "lines": 4, "total_delay": 6})"},
    };
    std::istringstream lines(r.output);
    for (auto& c : cases) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << c.what;
        json got = json::parse(line, nullptr, false);
        ASSERT_TRUE(got.is_object()) << c.what << ": " << line;
        const json want = json::parse(c.want);
        for (auto& [k, v] : want.items()) EXPECT_EQ(got[k], v) << c.what << " field " << k << ": " << line;
    }

    r = zt_run(d, {"lib", "list", "res.dat", "--json"});
    ASSERT_EQ(r.status, 0) << r.errors;
    zt_bytes spr = zep_test_read(d.file("set.spr")), ani = zep_test_read(d.file("a.ani"));
    EXPECT_EQ(json::parse(r.output), json::parse("{\"file\": \"res.dat\", \"members\": [{\"name\": \"SET.SPR\", \"size\": " +
                                                 std::to_string(spr.size()) + "}, {\"name\": \"A.ANI\", \"size\": " +
                                                 std::to_string(ani.size()) + "}]}"));
}

TEST(ZeptoolConvert, ManyFilesGoIntoADirectoryAsOneByOne) {
    zep_temp_dir d;
    std::vector<std::string> ins;
    for (int i = 0; i < 12; i++) {
        block b = zt_sprite(5 + i, 3, i);
        const std::string name = "p" + std::to_string(i) + ".pcx";
        ASSERT_EQ(wsavepcx(d.file(name).c_str(), b, zt_test_palette().data()), 0);
        wfreeblock(b);
        ins.push_back(name);
    }
    zep_test_write(d.file("bad.pcx"), {1, 2, 3});
    struct {
        const char* what;
        std::vector<std::string> extra;
    } cases[] = {{"one worker a core", {}}, {"one worker", {"--jobs", "1"}}, {"three workers", {"--jobs", "3"}}};
    for (auto& c : cases) {
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), ins.begin(), ins.end());
        args.push_back("bad.pcx");
        args.insert(args.end(), {"--to", "PNG", "-o", "out-" + std::to_string(c.extra.size())});
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        std::string out = args[args.size() - 1 - c.extra.size()];
        auto r = zt_run(d, args);
        // The damaged file fails alone; every other is converted.
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.errors.find("bad.pcx"), std::string::npos) << c.what << ": " << r.errors;
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << c.what << ": " << r.errors;
        for (const std::string& in : ins) {
            const std::string stem = in.substr(0, in.size() - 4);
            ASSERT_EQ(zt_run(d, {"convert", in, stem + ".png"}).status, 0);
            EXPECT_EQ(zep_test_read(d.file(out + "/" + stem + ".png")), zep_test_read(d.file(stem + ".png")))
                << c.what << ": " << in;
        }
    }
    // Two inputs of one stem are refused before anything is written.
    ASSERT_EQ(mkdir(d.file("sub").c_str(), 0777), 0);
    zep_test_write(d.file("sub/p0.pcx"), zep_test_read(d.file("p0.pcx")));
    auto r = zt_run(d, {"convert", "p0.pcx", "sub/p0.pcx", "--to", "bmp", "-o", "same"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("would both be written to same/p0.bmp"), std::string::npos) << r.errors;
    EXPECT_FALSE(std::ifstream(d.file("same/p0.bmp")).good());
}

// What a batch leaves in a directory that held things already: a target
// there is replaced and keeps its permissions, a link is written through to
// the file it names, leftovers of the targets' interrupted saves go while
// other names stay, and nothing temporary is left; more files than one
// sync covers, on several workers, each the bytes of a one-by-one
// conversion.
TEST(ZeptoolConvert, ABatchReplacesFollowsLinksAndLeavesNoTemporaries) {
    zep_temp_dir d;
    std::vector<std::string> ins;
    for (int i = 0; i < 300; i++) {
        block b = zt_sprite(3 + i % 17, 2 + i % 5, i);
        const std::string name = "q" + std::to_string(i) + ".pcx";
        ASSERT_EQ(wsavepcx(d.file(name).c_str(), b, zt_test_palette().data()), 0);
        wfreeblock(b);
        ins.push_back(name);
    }
    for (const char* jobs : {"1", "4"}) {
        const std::string out = std::string("o") + jobs;
        ASSERT_EQ(mkdir(d.file(out).c_str(), 0777), 0);
        zep_test_write(d.file(out + "/q1.png"), {'o', 'l', 'd'});
        ASSERT_EQ(chmod(d.file(out + "/q1.png").c_str(), 0640), 0);
        zep_test_write(d.file("elsewhere.png"), {'x'});
        ASSERT_EQ(symlink("../elsewhere.png", d.file(out + "/q2.png").c_str()), 0);
        zep_test_write(d.file(out + "/q3.png.tmp-AbC123"), {'t'});     // a target's leftover
        zep_test_write(d.file(out + "/other.png.tmp-AbC123"), {'t'});  // another file's
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), ins.begin(), ins.end());
        args.insert(args.end(), {"--to", "png", "-o", out, "--jobs", jobs});
        auto r = zt_run(d, args);
        ASSERT_EQ(r.status, 0) << jobs << ": " << r.errors;
        struct stat st;
        ASSERT_EQ(lstat(d.file(out + "/q1.png").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << jobs << ": a replaced file keeps its permissions";
        ASSERT_EQ(lstat(d.file(out + "/q2.png").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << jobs << ": the link stays a link";
        EXPECT_FALSE(std::ifstream(d.file(out + "/q3.png.tmp-AbC123")).good()) << jobs;
        EXPECT_TRUE(std::ifstream(d.file(out + "/other.png.tmp-AbC123")).good()) << jobs;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(d.file(out))) names.push_back(e.path().filename());
        EXPECT_EQ(names.size(), ins.size() + 1) << jobs << ": the outputs and the other file's leftover";
        for (size_t i = 0; i < ins.size(); i += 37) {
            const std::string stem = ins[i].substr(0, ins[i].size() - 4);
            ASSERT_EQ(zt_run(d, {"convert", ins[i], stem + ".png"}).status, 0);
            const std::string got = stem == "q2" ? d.file("elsewhere.png") : d.file(out + "/" + stem + ".png");
            EXPECT_EQ(zep_test_read(got), zep_test_read(d.file(stem + ".png"))) << jobs << ": " << ins[i];
        }
        EXPECT_EQ(zep_test_read(d.file(out + "/q1.png")), zep_test_read(d.file("o1/q1.png"))) << jobs;
    }
}

}  // namespace
