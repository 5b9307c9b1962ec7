// The program's icon for desktop menus: the pencil of the tool grid, four
// times its size, on a raised button of the interface greys, as a one-slot
// sprite file (zeptool turns it into the PNG that is installed).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "data/gen/gen.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"

static constexpr int ICON_SIZE = 64, ICON_SCALE = 4;
static constexpr const char* ICON_IMAGE = "1";  // the pencil

int gen_icon(const std::string& icons, const std::string& palette, const std::string& out) {
    gen_art art;
    uint8_t pal[WPAL_BYTES];
    if (!gen_readart(icons, {"image"}, art) || !gen_palette(palette, pal)) return 0;
    const gen_picture* pencil = nullptr;
    for (const gen_picture& p : art.drawings["image"])
        if (strtol(p.name.c_str(), nullptr, 10) == strtol(ICON_IMAGE, nullptr, 10)) pencil = &p;
    if (!pencil) return gen_error(icons, 0, "no image %s for the icon", ICON_IMAGE);
    if (pencil->width * ICON_SCALE > ICON_SIZE - 4 || pencil->height * ICON_SCALE > ICON_SIZE - 4)
        return gen_error(icons, pencil->line, "image %s is too large for the icon", ICON_IMAGE);
    block icon = wallocblock(ICON_SIZE, ICON_SIZE);
    if (!icon) return gen_error(out, 0, "out of memory");
    uint8_t* px = wblockpixels(icon);
    // The raised button: face 254, light 253 top and left, dark 255 bottom
    // and right, two pixels each; the corners outside stay transparent (0).
    for (int y = 0; y < ICON_SIZE; y++)
        for (int x = 0; x < ICON_SIZE; x++) {
            const int edge = std::min(std::min(x, y), std::min(ICON_SIZE - 1 - x, ICON_SIZE - 1 - y));
            uint8_t c = 254;
            if (edge < 2) c = (x < ICON_SIZE - 1 - y) ? 253 : 255;
            px[y * ICON_SIZE + x] = c;
        }
    px[0] = px[ICON_SIZE - 1] = px[(ICON_SIZE - 1) * ICON_SIZE] = px[ICON_SIZE * ICON_SIZE - 1] = 0;
    const int ox = (ICON_SIZE - pencil->width * ICON_SCALE) / 2, oy = (ICON_SIZE - pencil->height * ICON_SCALE) / 2;
    for (int y = 0; y < pencil->height * ICON_SCALE; y++)
        for (int x = 0; x < pencil->width * ICON_SCALE; x++) {
            const uint8_t c = pencil->pixels[size_t(y / ICON_SCALE) * size_t(pencil->width) + size_t(x / ICON_SCALE)];
            if (c) px[(oy + y) * ICON_SIZE + ox + x] = c;
        }
    block set[1] = {icon};
    const int ok = wsavesprites(pal, out.c_str(), set, 0, 0) == 0 ? 1 : gen_error(out, 0, "cannot write the file");
    wfreeblock(icon);
    return ok;
}
