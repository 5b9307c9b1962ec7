// Small fixtures for the zeptool tests: palettes, sprite sets, running the
// tool and, for the interoperability tests, Debian's Python with Pillow.
#pragma once
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/interop.h"
#include "tests/support/shots.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/formats/wpcx.h"
#include "toolkit/wscreen.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztpng.h"

typedef std::vector<unsigned char> zt_bytes;

inline zep_run_result zt_run(const zep_temp_dir& d, std::vector<std::string> args,
                             std::vector<std::string> env = {}) {
    args.insert(args.begin(), zep_test_binary("zeptool"));
    return zep_test_run(d.path, args, env);
}

// 256 different 6-bit colours, entry 0 black.
inline zt_bytes zt_test_palette() {
    zt_bytes p(768);
    for (int i = 0; i < 256; i++) {
        p[i * 3] = uint8_t(i & 63);
        p[i * 3 + 1] = uint8_t((i >> 6) * 21);
        p[i * 3 + 2] = uint8_t((i * 37) & 63);
    }
    return p;
}

// A w x h sprite whose pixels run through the indices from seed, with some 0s.
inline block zt_sprite(int w, int h, int seed) {
    block b = wallocblock(int16_t(w), int16_t(h));
    for (int i = 0; i < w * h; i++) wblockpixels(b)[i] = uint8_t(i % 7 == 3 ? 0 : (seed + i * 13) & 255);
    return b;
}

// Writes a set of the given slots (blocks are freed) as the editor does.
inline void zt_write_set(const std::string& path, const zt_bytes& pal, std::map<int, block> slots) {
    std::vector<block> set(ZT_SLOTS, nullptr);
    for (auto& s : slots) set[size_t(s.first)] = s.second;
    ASSERT_EQ(savesprites(pal.data(), path.c_str(), set.data(), 0), 0);
    for (auto& s : slots) wfreeblock(s.second);
}

// Good inputs for the commands: a set "set.spr", an 8x8 picture as "p.pcx"
// and "0001.png" (its PNG bytes in *png), the test palette "g.pal" and an
// animation list "a.ani" showing slot 1.
inline void zt_write_good_inputs(const zep_temp_dir& d, zt_bytes* png_out = nullptr) {
    const zt_bytes pal = zt_test_palette();
    zt_write_set(d.file("set.spr"), pal, {{1, zt_sprite(4, 4, 1)}});
    block b = zt_sprite(8, 8, 2);
    ASSERT_EQ(wsavepcx(d.file("p.pcx").c_str(), b, pal.data()), 0);
    zt_bytes png;
    std::string err;
    ASSERT_TRUE(zt_png_encode(wblockpixels(b), 8, 8, pal.data(), 256, true, png, err));
    wfreeblock(b);
    zep_test_write(d.file("0001.png"), png);
    zep_test_write(d.file("g.pal"), pal);
    std::ofstream(d.file("a.ani")) << "-1 0\n1 5\n-1 0\n";
    if (png_out) *png_out = png;
}

// A PNG written by libpng's own simplified interface.
inline void zt_write_simple_png(const std::string& path, uint32_t format, const zt_bytes& pixels, int w, int h,
                      const zt_bytes& colormap = {}, int entries = 0) {
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = format;
    img.colormap_entries = png_uint_32(entries);
    ASSERT_TRUE(png_image_write_to_file(&img, path.c_str(), 0, pixels.data(), 0, colormap.empty() ? nullptr : colormap.data()));
}

// Runs a Python script with Debian's Pillow.  Without it the test is skipped,
// unless ZEP_REQUIRE_INTEROP=1 says that the tools must be there.
#define ZT_NEED_PILLOW() ZEP_NEED(zep_have_python_module("PIL.Image"), "Pillow (/usr/bin/python3, python3-pil)")

inline zep_run_result zt_python(const zep_temp_dir& d, const std::string& script) {
    std::ofstream(d.file("check.py")) << script;
    return zep_test_run(d.path, {"/usr/bin/python3", d.file("check.py")});
}

// Readers of our files under node, installed by scripts/deps.sh (npm ci in
// tests/zeptool/node).  Skipped when node or the package is missing, unless
// ZEP_REQUIRE_INTEROP=1.
inline std::string zt_node_dir() { return std::string(ZEP_SOURCE_DIR) + "/tests/zeptool/node"; }
#define ZT_NEED_NPM(package)                                                                  \
    ZEP_NEED(zep_have_program("node") &&                                                     \
                 access((zt_node_dir() + "/node_modules/" + (package) + "/package.json").c_str(), F_OK) == 0, \
             "node and " << (package) << " (npm ci in tests/zeptool/node)")
#define ZT_NEED_PHASER() ZT_NEED_NPM(std::string("phaser"))

// Runs one of the scripts in tests/zeptool/node in d with the arguments given.
inline zep_run_result zt_node(const zep_temp_dir& d, const std::string& script, const std::string& args) {
    return zep_test_run(d.path, {"/bin/sh", "-c", "exec node " + zt_node_dir() + "/" + script + " " + args});
}
