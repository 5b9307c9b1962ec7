// Shared pieces of the picture-exchange scripts: the menus' clicks,
// picture fixtures, and pictures made and decoded by Pillow.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/e2e/editor_script.h"
#include "tests/support/interop.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/wscreen.h"
#include "toolkit/zep5.h"

namespace pics {

using namespace edscript;

// The picture menu's rows, and the load and save menus' rows by format.
inline std::string picrow(const char* name) { return click(PICTURE_CONTROLS, name); }
inline std::string loadrow(const char* format) { return click(PICTURE_LOAD_CONTROLS, format); }
inline std::string saverow(const char* format) { return click(PICTURE_SAVE_CONTROLS, format); }
const std::string cancelrow = picrow("cancel");  // CANCEL is in the same place in all three menus
const std::string loadsingle = picrow("load single"), savesingle = picrow("save single");
const std::string picmenu = tool(TOOL_PICTURES);
const std::string bankswitch = tool(TOOL_BANK);
inline std::string choose(const std::string& name) { return "type " + name + "\nkey enter\n"; }
// Load PIC or Save PIC in a format of the load or save menu.
inline std::string loadpic(const char* format, const std::string& name) {
    return picmenu + picrow("load pic") + loadrow(format) + choose(name);
}
inline std::string savepic(const char* format, const std::string& name) {
    return picrow("save pic") + saverow(format) + choose(name);
}
constexpr const char *BLK = "blk", *PAK = "pak", *PCX = "pcx", *CEL = "cel", *BMP = "bmp", *LBM = "lbm";
// The answer to the question after a picture with its own palette.
const std::string usepalette = click(REMAP_CONTROLS, "use palette"), remappic = click(REMAP_CONTROLS, "remap");

// A BLK file: the block's two 16-bit sides and its pixels.
inline bytes blkfile(int w, int h, uint8_t (*f)(int x, int y)) {
    bytes b = {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) b.push_back(f(x, y));
    return b;
}

inline std::string shotdir() {
    std::string d = std::string(ZEP_BUILD_DIR) + "/shots";
    std::filesystem::create_directories(d);
    return d;
}

// The sprite set of a sprite file, read by the toolkit.
struct spriteset {
    block slots[2001] = {};
    uint8_t pal[768] = {};
    int16_t status = -1;
    explicit spriteset(const std::string& path) { status = wloadsprites(pal, path.c_str(), slots, 0, 2000); }
    ~spriteset() { wfreesprites(slots, 0, 2000); }
    spriteset(const spriteset&) = delete;
    spriteset& operator=(const spriteset&) = delete;
};

// A picture as Pillow reads it: its mode, size, palette (8-bit) and indices.
struct decoded {
    int w = 0, h = 0;
    std::string mode;
    bytes pal, pixels;
};

// Skips the test when Debian's Pillow is missing, unless interop is required.
#define PICS_NEED_PILLOW() ZEP_NEED(zep_have_python_module("PIL.Image"), "/usr/bin/python3 with PIL (python3-pil)")

// Writes a palettised picture through Pillow; the format follows the
// extension.  pal holds 8-bit components.
inline bool pillow_write(const std::string& dir, const std::string& name, int w, int h, const bytes& pal,
                         const bytes& pixels) {
    bytes raw(pal);
    raw.resize(768);
    raw.insert(raw.end(), pixels.begin(), pixels.end());
    zep_test_write(dir + "/.raw", raw);
    const char* py =
        "import sys\nfrom PIL import Image\n"
        "d = open(sys.argv[1], 'rb').read()\nw, h = int(sys.argv[2]), int(sys.argv[3])\n"
        "im = Image.frombytes('P', (w, h), d[768:768 + w * h])\nim.putpalette(d[:768])\nim.save(sys.argv[4])\n";
    auto r = zep_test_run(dir, {"/usr/bin/python3", "-c", py, ".raw", std::to_string(w), std::to_string(h), name});
    std::filesystem::remove(dir + "/.raw");
    return r.status == 0;
}

inline bool pillow_read(const std::string& dir, const std::string& name, decoded& out) {
    const char* py =
        "import sys\nfrom PIL import Image\n"
        "im = Image.open(sys.argv[1])\nim.load()\np = list(im.getpalette() or [])\np = (p + [0] * 768)[:768]\n"
        "o = open(sys.argv[2], 'wb')\no.write(('%d %d %s\\n' % (im.width, im.height, im.mode)).encode())\n"
        "o.write(bytes(p))\no.write(im.tobytes())\n";
    auto r = zep_test_run(dir, {"/usr/bin/python3", "-c", py, name, ".decoded"});
    if (r.status != 0) return false;
    bytes d = zep_test_read(dir + "/.decoded");
    std::filesystem::remove(dir + "/.decoded");
    const auto nl = std::find(d.begin(), d.end(), '\n');
    if (nl == d.end()) return false;
    char mode[16] = {};
    if (sscanf(std::string(d.begin(), nl).c_str(), "%d %d %15s", &out.w, &out.h, mode) != 3) return false;
    out.mode = mode;
    out.pal.assign(nl + 1, nl + 1 + 768);
    out.pixels.assign(nl + 1 + 768, d.end());
    return true;
}

// The 6-bit palette as an 8-bit one, as the writers store it.
inline bytes times4(const bytes& pal6) {
    bytes p;
    for (uint8_t c : pal6) p.push_back(uint8_t(c * 4));
    return p;
}

}  // namespace pics
