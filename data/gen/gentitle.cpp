// The title picture: composed from the drawings of title.txt and the pencil
// icon, in the colours of the editor palette.
#include <cstring>

#include "data/gen/gen.h"
#include "toolkit/formats/wpcx.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"

namespace {

constexpr int W = 320, H = 200;
constexpr int GROUND = 150;   // first row of grass
constexpr int BAR = 176;      // first row of the light bar that carries the text lines
constexpr uint8_t NAVY = 15;  // outlines

// The picture as palette indices, row by row, which is the layout gen_title copies into the block.
// put drops points outside the picture, so drawing code may run over the edges.
struct canvas {
    uint8_t px[W * H];
    void put(int x, int y, uint8_t c) {
        if (x >= 0 && x < W && y >= 0 && y < H) px[y * W + x] = c;
    }
    uint8_t get(int x, int y) const { return x >= 0 && x < W && y >= 0 && y < H ? px[y * W + x] : 0; }
    void bar(int x1, int y1, int x2, int y2, uint8_t c) {
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) put(x, y, c);
    }
};

// 4x4 ordered dither: picks between two neighbouring colours of a ramp.
const int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Fades down the rows from the first colour of chain towards the last. Each row gets a position in
// sixteenths: the whole part picks a colour, and pixels whose matrix value is below the remainder
// take the next one. For the sky, 7 colours over 150 rows, row 80 gives 80 * 96 / 150 = 51:
// chain[3], with chain[4] where the matrix value is below 3.
void dithered_rows(canvas& cv, int y1, int y2, const std::vector<uint8_t>& chain) {
    const int steps = int(chain.size()) - 1;
    for (int y = y1; y <= y2; y++) {
        int pos = (y - y1) * steps * 16 / (y2 - y1 + 1);  // in sixteenths of a chain step
        for (int x = 0; x < W; x++) {
            int k = pos / 16, frac = pos % 16;
            cv.put(x, y, chain[k + (frac > BAYER[y & 3][x & 3] && k < steps ? 1 : 0)]);
        }
    }
}

// A small generator of its own so the picture never changes between builds.
uint32_t seed = 20240601;
// Returns 0 to n - 1, taken from the upper half of the state because the low bits of such a
// generator repeat quickly. The state carries over, so adding or reordering calls changes the
// stars drawn after them.
int rnd(int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % uint32_t(n));
}

void stars(canvas& cv) {
    const uint8_t tints[] = {1, 30, 28, 77, 142};
    for (int i = 0; i < 90; i++) {
        // Rows stop at 137, which keeps the stars clear of the ground.
        int x = rnd(W), y = rnd(GROUND - 12);
        cv.put(x, y, tints[rnd(5)]);
    }
    // A few bright ones with rays.
    const int bright[][2] = {{18, 60}, {150, 70}, {300, 56}, {128, 118}, {232, 64}, {60, 150 - 10}};
    for (const auto& b : bright) {
        cv.put(b[0], b[1], 1);
        for (int d : {-1, 1}) {
            cv.put(b[0] + d, b[1], 28);
            cv.put(b[0], b[1] + d, 28);
        }
    }
}

void ground(canvas& cv) {
    // Grass lip, then a wall of bricks 16 x 8, every other course offset.
    cv.bar(0, GROUND, W - 1, GROUND, 108);
    cv.bar(0, GROUND + 1, W - 1, GROUND + 1, 104);
    cv.bar(0, GROUND + 2, W - 1, GROUND + 2, 100);
    for (int x = 0; x < W; x += 3) cv.put(x + (x / 3) % 2, GROUND - 1, 104);  // blades
    // Rows 153 to 175 hold two full courses and 7 rows of a third, whose mortar row would fall on
    // 176, where the light bar starts.
    for (int y = GROUND + 3; y < BAR; y++) {
        int course = (y - GROUND - 3) / 8, row = (y - GROUND - 3) % 8;
        for (int x = 0; x < W; x++) {
            // Odd courses shift by half a brick: upright mortar falls on x 15, 31 and so on in
            // course 0, and on x 7, 23 in course 1.
            int bx = (x + (course % 2) * 8) % 16;
            uint8_t c;
            if (row == 7 || bx == 15)
                c = 208;  // mortar
            else if (row == 0 || bx == 0)
                c = 216;  // lit edge
            else
                c = ((x * 7 + y * 13) % 11 == 0) ? 214 : 212;
            cv.put(x, y, c);
        }
    }
}

void lightbar(canvas& cv) {
    cv.bar(0, BAR, W - 1, H - 1, 253);
    cv.bar(0, BAR, W - 1, BAR, 1);
    cv.bar(0, H - 1, W - 1, H - 1, 254);
}

// Index 0 is transparent: those pixels leave the canvas as it is.
void draw(canvas& cv, const gen_picture& p, int x0, int y0, int scale) {
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            uint8_t c = p.pixels[y * p.width + x];
            if (c) cv.bar(x0 + x * scale, y0 + y * scale, x0 + x * scale + scale - 1, y0 + y * scale + scale - 1, c);
        }
}

// Matches the whole text after the keyword and returns null when no drawing has that name. The
// result points into art, so art must outlive it.
const gen_picture* find(gen_art& art, const char* keyword, const std::string& name) {
    for (const gen_picture& p : art.drawings[keyword])
        if (p.name == name) return &p;
    return nullptr;
}

// The lettering: ink mask at 4x, a drop shadow, a navy outline and a gold
// ramp running down the letters with lit top and dark bottom edges.
bool lettering(canvas& cv, gen_art& art, const char* text, int y0, int scale, const std::string& path) {
    const int gap = 1, space = 4, rows = 9;
    int width = 0;
    std::vector<const gen_picture*> letters;
    for (const char* c = text; *c; c++) {
        const gen_picture* p = *c == ' ' ? nullptr : find(art, "letter", std::string(1, *c));
        if (*c != ' ' && !p) return gen_error(path, 0, "no drawing for the letter %c", *c);
        letters.push_back(p);
        // The gap is counted between letters only, so the text is centred without a trailing one.
        width += (p ? p->width : space) + (c[1] ? gap : 0);
    }
    static uint8_t ink[W * H];
    // ink is static, so letters of an earlier call would still be in it.
    memset(ink, 0, sizeof ink);
    int x = (W - width * scale) / 2;
    for (const gen_picture* p : letters) {
        if (!p) {
            x += (space + gap) * scale;
            continue;
        }
        for (int py = 0; py < p->height; py++)
            for (int pxl = 0; pxl < p->width; pxl++)
                if (p->pixels[py * p->width + pxl])
                    for (int dy = 0; dy < scale; dy++)
                        for (int dx = 0; dx < scale; dx++) {
                            int X = x + pxl * scale + dx, Y = y0 + py * scale + dy;
                            if (X >= 0 && X < W && Y >= 0 && Y < H) ink[Y * W + X] = 1;
                        }
        x += (p->width + gap) * scale;
    }
    auto at = [&](int X, int Y) { return X >= 0 && X < W && Y >= 0 && Y < H && ink[Y * W + X]; };
    const int h = rows * scale;
    // Three passes in a fixed order: the shadow, offset by scale down and right, then the outline
    // over it, then the letters. The first two skip inked pixels, so only the last one colours
    // them.
    for (int Y = 0; Y < H; Y++)
        for (int X = 0; X < W; X++)
            if (at(X - scale, Y - scale) && !at(X, Y)) cv.put(X, Y, 162);
    for (int Y = 0; Y < H; Y++)
        for (int X = 0; X < W; X++) {
            if (at(X, Y)) continue;
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; dy++)
                for (int dx = -2; dx <= 2 && !near; dx++) near = at(X + dx, Y + dy);
            if (near) cv.put(X, Y, NAVY);
        }
    const uint8_t ramp_top = 78, ramp_bottom = 67;
    for (int Y = y0; Y < y0 + h; Y++)
        for (int X = 0; X < W; X++) {
            if (!at(X, Y)) continue;
            // With scale 4, h is 36: the first row gets 78, row 17 gets 78 - 187 / 35 = 73, and
            // the last gets 67.
            uint8_t c = uint8_t(ramp_top - (Y - y0) * (ramp_top - ramp_bottom) / (h - 1));
            if (!at(X, Y - 1)) c = 79;
            // Comes after the top edge test, so a pixel on both edges ends up dark.
            if (!at(X, Y + 1) || !at(X + 1, Y)) c = 66;
            cv.put(X, Y, c);
        }
    return true;
}

// The hero as the editor shows it: magnified cells with grid lines beside
// its actual size, and the pencil at work on one cell.
void magnified(canvas& cv, const gen_picture& hero, const gen_picture* pencil, int x0, int y0) {
    // n serves as both width and height of the two panels, so hero is expected to be square.
    const int cell = 5, n = hero.width;
    cv.bar(x0 - 1, y0 - 1, x0 + n * cell + 1, y0 + n * cell + 1, 1);
    cv.bar(x0, y0, x0 + n * cell, y0 + n * cell, 18);
    // Each cell paints 4 of its 5 pixels each way, and the colour 18 left between them forms the
    // grid. Index 0 is painted here too, unlike in draw.
    for (int y = 0; y < hero.height; y++)
        for (int x = 0; x < n; x++)
            cv.bar(x0 + 1 + x * cell, y0 + 1 + y * cell, x0 + x * cell + cell - 1, y0 + y * cell + cell - 1,
                   hero.pixels[y * n + x]);
    const int vx = x0 + n * cell + 8, vy = y0;
    cv.bar(vx - 1, vy - 1, vx + n, vy + n, 1);
    cv.bar(vx, vy, vx + n - 1, vy + n - 1, 0);
    draw(cv, hero, vx, vy, 1);
    if (pencil) {
        // The icon's tip is its bottom-left ink; put it on cell (11, 5).
        int tipx = x0 + 11 * cell + 2, tipy = y0 + 5 * cell + 2;
        // At scale 2 this puts the icon's pixel in column 1, row 13 on the tip.
        draw(cv, *pencil, tipx - 2, tipy - 13 * 2, 2);
    }
}

}  // namespace

int gen_title(const std::string& title, const std::string& icons, const std::string& palette,
              const std::string& out) {
    gen_art art, iconart;
    uint8_t pal[WPAL_BYTES];
    if (!gen_readart(title, {"letter", "sprite"}, art) || !gen_readart(icons, {"image"}, iconart) ||
        !gen_palette(palette, pal))
        return 0;
    const gen_picture* hero = find(art, "sprite", "hero");
    const gen_picture* slime = find(art, "sprite", "slime");
    const gen_picture* heart = find(art, "sprite", "heart");
    if (!hero || !slime || !heart) return gen_error(title, 0, "needs the sprites hero, slime and heart");
    const gen_picture* pencil = nullptr;
    // The space after the 1 keeps slots such as 10 out. Without a match the picture is made
    // without the pencil.
    for (const gen_picture& p : iconart.drawings["image"])
        if (p.name.rfind("1 ", 0) == 0) pencil = &p;

    static canvas cv;
    memset(cv.px, 0, sizeof cv.px);
    // Painted back to front: later calls cover what earlier ones drew, so the order matters.
    dithered_rows(cv, 0, GROUND - 1, {144, 145, 146, 147, 162, 163, 164});
    stars(cv);
    ground(cv);
    lightbar(cv);
    if (!lettering(cv, art, "ZEP SPRITE", 10, 4, title)) return 0;
    magnified(cv, *hero, pencil, 22, 62);
    // The drawing's last row lands on 151, so it overlaps the first two grass rows instead of
    // floating above them.
    draw(cv, *hero, 176, GROUND - hero->height * 3 + 2, 3);
    draw(cv, *slime, 246, GROUND - slime->height * 3 + 3, 3);
    draw(cv, *heart, 228, 92, 2);
    draw(cv, *heart, 296, 84, 2);

    block b = wallocblock(W, H);
    memcpy(wblockpixels(b), cv.px, sizeof cv.px);
    int ok = wsavepcx(out.c_str(), b, pal) == 0 ? 1 : gen_error(out, 0, "cannot write the file");
    wfreeblock(b);
    return ok;
}
