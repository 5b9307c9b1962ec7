// Animated GIFs in: GIFs written by Debian's Pillow and ImageMagick come in
// frame for frame as Pillow composes them, with their delays as a list; the
// first frame converts as a picture; damaged files are refused.
#include <sys/stat.h>

#include "tests/zeptool/zt_fixtures.h"

namespace {

// Pillow draws four 12x10 frames that change in parts of the picture (so
// that frames after the first are written as smaller rectangles), with
// transparency and each disposal, and saves them as d/NAME.gif, or as
// PNGs f0-f3.png for another writer.
const char draw_frames[] = R"(
from PIL import Image
pal = []
for i in range(256):
    pal += [(i * 4) % 256, (i * 7) % 256, (i * 13) % 256]
frames = []
for k in range(4):
    im = Image.new('P', (12, 10), 0)
    im.putpalette(pal)
    for y in range(10):
        for x in range(12):
            if k == 0 or (2 <= x < 9 and 1 + k <= y < 6 + k):
                if (x * y + k) % 5:
                    im.putpixel((x, y), 1 + (x * 3 + y * 5 + k * 7) % 90)
    frames.append(im)
)";

// Pillow reads d/NAME.gif and writes each frame as it composes it, in RGBA,
// to NAME-N.rgba, and the durations to NAME.txt.
const char read_frames[] = R"(
import sys
from PIL import Image
name = sys.argv[1]
im = Image.open(name + '.gif')
ms = []
for k in range(im.n_frames):
    im.seek(k)
    open('%s-%d.rgba' % (name, k), 'wb').write(im.convert('RGBA').tobytes())
    ms.append(str(im.info.get('duration', 0)))
open(name + '.txt', 'w').write(' '.join(ms))
)";

// Compares the set's slots 0.. with Pillow's frames: transparent where
// Pillow's alpha is 0, otherwise the colour in 6 bits.
void expect_frames_as_pillow_shows(const zep_temp_dir& d, const std::string& name, const std::string& set, int frames,
                                   const char* what) {
    std::vector<block> slots(ZT_SLOTS, nullptr);
    uint8_t pal[768];
    ASSERT_EQ(wloadsprites(pal, d.file(set).c_str(), slots.data(), 0, SPRITE_LAST_SLOT), 0) << what;
    for (int k = 0; k < frames; k++) {
        const zt_bytes rgba = zep_test_read(d.file(name + "-" + std::to_string(k) + ".rgba"));
        block b = slots[size_t(k)];
        ASSERT_TRUE(b) << what << ": frame " << k;
        ASSERT_EQ(wgetblockwidth(b) * wgetblockheight(b) * 4, int(rgba.size())) << what << ": frame " << k;
        int wrong = 0;
        for (size_t i = 0; i < rgba.size() / 4; i++) {
            const uint8_t p = wblockpixels(b)[i];
            const uint8_t* c = &rgba[i * 4];
            const bool ok = c[3] == 0 ? p == 0
                                      : p != 0 && pal[p * 3] == c[0] >> 2 && pal[p * 3 + 1] == c[1] >> 2 &&
                                            pal[p * 3 + 2] == c[2] >> 2;
            wrong += !ok;
        }
        EXPECT_EQ(wrong, 0) << what << ": frame " << k << " differs from Pillow's in " << wrong << " pixels";
    }
    EXPECT_FALSE(slots[size_t(frames)]) << what;
    wfreesprites(slots.data(), 0, SPRITE_LAST_SLOT);
}

TEST(ZeptoolGifIn, GifsOfTwoWritersComeInFrameForFrameAsPillowComposesThem) {
    ZT_NEED_PILLOW();
    struct {
        const char* what;
        const char* name;
        std::string make;  // a Python line after draw_frames, or a shell command
        bool shell;
        const char* delays;  // the list's delays in the default 10 ms units
    } cases[] = {
        {"Pillow, background disposal", "pb",
         "frames[0].save('pb.gif', save_all=True, append_images=frames[1:], duration=[100, 40, 250, 70], loop=0, "
         "transparency=0, disposal=2)",
         false, "10 4 25 7"},
        {"Pillow, frames kept", "pk",
         "frames[0].save('pk.gif', save_all=True, append_images=frames[1:], duration=[30, 30, 60, 90], loop=0, "
         "transparency=0, disposal=1)",
         false, "3 3 6 9"},
        {"ImageMagick, background and previous disposal",
         "im",
         "/usr/bin/convert -delay 20 -dispose Background f0.png -delay 5 f1.png -dispose Previous f2.png "
         "-dispose None -delay 100 f3.png -loop 0 im.gif",
         true, "20 5 5 100"},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        std::string script = draw_frames;
        if (c.shell) script += "for k in range(4):\n    frames[k].save('f%d.png' % k, transparency=0)\n";
        else script += c.make + "\n";
        auto r = zt_python(d, script);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        if (c.shell) {
            r = zep_test_run(d.path, {"/bin/sh", "-c", c.make});
            ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        }
        std::ofstream(d.file("read.py")) << read_frames;
        r = zep_test_run(d.path, {"/usr/bin/python3", d.file("read.py"), c.name});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        ASSERT_EQ(mkdir(d.file("out").c_str(), 0777), 0);
        r = zt_run(d, {"import", "out/s.spr", std::string(c.name) + ".gif"});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        expect_frames_as_pillow_shows(d, c.name, "out/s.spr", 4, c.what);
        // The delays as Pillow reads them, and as the list holds them.
        zt_bytes txt = zep_test_read(d.file(std::string(c.name) + ".txt"));
        std::string pillow_ms(txt.begin(), txt.end()), units;
        for (size_t at = 0; at <= pillow_ms.size();) {
            size_t sp = pillow_ms.find(' ', at);
            if (sp == std::string::npos) sp = pillow_ms.size();
            units += (units.empty() ? "" : " ") + std::to_string(std::stoi(pillow_ms.substr(at, sp - at)) / 10);
            at = sp + 1;
        }
        EXPECT_EQ(units, c.delays) << c.what;
        zt_bytes list = zep_test_read(d.file(std::string("out/") + c.name + ".ani"));
        std::string want = "-1 0\n", got(list.begin(), list.end());
        size_t at = 0;
        for (int k = 0; k < 4; k++) {
            size_t sp = units.find(' ', at);
            want += std::to_string(k) + " " + units.substr(at, sp == std::string::npos ? std::string::npos : sp - at) + "\n";
            at = sp + 1;
        }
        for (int k = 5; k < 81; k++) want += "-1 0\n";
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST(ZeptoolGifIn, ConvertTakesTheFirstFrameAndNamesDoNotDecide) {
    ZT_NEED_PILLOW();
    zep_temp_dir d;
    auto r = zt_python(d, std::string(draw_frames) +
                              "frames[0].save('a.gif', save_all=True, append_images=frames[1:], transparency=0)\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    std::ofstream(d.file("read.py")) << read_frames;
    ASSERT_EQ(zep_test_run(d.path, {"/usr/bin/python3", d.file("read.py"), "a"}).status, 0);
    // A GIF named as a PNG is read as the GIF it is, with a warning.
    ASSERT_EQ(rename(d.file("a.gif").c_str(), d.file("a.png").c_str()), 0);
    r = zt_run(d, {"convert", "a.png", "first.pcx"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("warning: a.png: its content is GIF, not PNG as its name says"), std::string::npos)
        << r.errors;
    zt_bytes pcx = zep_test_read(d.file("first.pcx"));
    uint8_t pal[768];
    const char* why = nullptr;
    block b = pcx_decode(pcx.data(), pcx.size(), pal, &why);
    ASSERT_TRUE(b) << why;
    const zt_bytes rgba = zep_test_read(d.file("a-0.rgba"));
    ASSERT_EQ(wgetblockwidth(b) * wgetblockheight(b) * 4, int(rgba.size()));
    for (size_t i = 0; i < rgba.size() / 4; i++) {
        const uint8_t p = wblockpixels(b)[i];
        // The GIF's own indices: colour i of the table is (4i, 7i, 13i).
        if (rgba[i * 4 + 3] == 0) {
            EXPECT_EQ(p, 0) << i;
        } else {
            EXPECT_EQ((std::vector<int>{pal[p * 3], pal[p * 3 + 1], pal[p * 3 + 2]}),
                      (std::vector<int>{rgba[i * 4] >> 2, rgba[i * 4 + 1] >> 2, rgba[i * 4 + 2] >> 2}))
                << i;
        }
    }
    wfreeblock(b);
}

TEST(ZeptoolGifIn, DamagedGifsAreRefusedAndFramesTooLargeNeedCrop) {
    ZT_NEED_PILLOW();
    zep_temp_dir d;
    auto r = zt_python(d, std::string(draw_frames) +
                              "big = Image.new('P', (80, 70), 0)\nbig.putpalette(pal)\nbig.paste(frames[0], (30, 40))\n"
                              "big.save('big.gif', transparency=0)\n"
                              "frames[0].save('a.gif', save_all=True, append_images=frames[1:], transparency=0)\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    const zt_bytes good = zep_test_read(d.file("a.gif"));
    zep_test_write(d.file("head.gif"), zt_bytes(good.begin(), good.begin() + 20));
    r = zt_run(d, {"import", "o.spr", "head.gif"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("head.gif: not a readable GIF"), std::string::npos) << r.errors;
    EXPECT_FALSE(std::ifstream(d.file("o.spr")).good());
    // Cut inside the last frame: the frames before it are read, with a warning.
    zep_test_write(d.file("cut.gif"), zt_bytes(good.begin(), good.end() - 12));
    r = zt_run(d, {"import", "o.spr", "cut.gif"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("the file ends inside a frame; the 3 frames before it are read"), std::string::npos)
        << r.errors;
    r = zt_run(d, {"import", "b.spr", "big.gif"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("frame 0 is 80x70, larger than the editor's 64x64 sprites; give --crop"), std::string::npos)
        << r.errors;
    r = zt_run(d, {"import", "b.spr", "big.gif", "--crop"});
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<block> slots(ZT_SLOTS, nullptr);
    uint8_t pal[768];
    ASSERT_EQ(wloadsprites(pal, d.file("b.spr").c_str(), slots.data(), 0, SPRITE_LAST_SLOT), 0);
    ASSERT_TRUE(slots[0]);
    EXPECT_LE(wgetblockwidth(slots[0]), 12);
    EXPECT_LE(wgetblockheight(slots[0]), 10);
    wfreesprites(slots.data(), 0, SPRITE_LAST_SLOT);
}

// A GIF whose decoder fails without an error code of giflib's own (found by
// the fuzzer): refused with a reason, where the reason's lookup gave none.
TEST(ZeptoolGifIn, AFailureWithoutACodeStillSaysWhy) {
    zep_temp_dir d;
    const zt_bytes bad = zep_test_read(std::string(ZEP_SOURCE_DIR) + "/tests/fixtures/gif/no-error-code.gif");
    ASSERT_FALSE(bad.empty());
    zep_test_write(d.file("bad.gif"), bad);
    auto r = zt_run(d, {"import", "o.spr", "bad.gif"});
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("bad.gif: not a readable GIF"), std::string::npos) << r.errors;
    EXPECT_FALSE(std::ifstream(d.file("o.spr")).good());
}

}  // namespace
