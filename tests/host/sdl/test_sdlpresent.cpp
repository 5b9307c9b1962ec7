// The window shows the same pixels whether a frame is drawn over the one
// before it in part (a pointer move, a few changed pixels) or drawn whole:
// after every present, the window surface is compared with what a full
// redraw (an expose) leaves in it.  Runs on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/host.h"

namespace {

std::vector<uint8_t> window_pixels() {
    SDL_Window* win = nullptr;
    for (Uint32 id = 1; id < 16 && !win; id++) win = SDL_GetWindowFromID(id);
    SDL_Surface* s = win ? SDL_GetWindowSurface(win) : nullptr;
    if (!s) return {};
    std::vector<uint8_t> px;
    for (int y = 0; y < s->h; y++) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        px.insert(px.end(), row, row + s->w * s->format->BytesPerPixel);
    }
    return px;
}

void expose_and_wait(const host_backend* h) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_Window* win = nullptr;
    for (Uint32 id = 1; id < 16 && !win; id++) win = SDL_GetWindowFromID(id);
    e.window.windowID = SDL_GetWindowID(win);
    SDL_PushEvent(&e);
    host_event ev;
    const uint64_t until = h->now_us() + 20000;
    while (h->now_us() < until) h->wait_event(&ev, until, 1);
}

TEST(SdlPresent, PartsDrawnOverTheLastFrameShowWhatAWholeDrawShows) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    static uint8_t frame[64000], pal[768];
    for (int i = 0; i < 64000; i++) frame[i] = uint8_t((i % 320 + i / 320 * 3) & 255);
    for (int i = 0; i < 768; i++) pal[i] = uint8_t((i * 7) & 63);
    const host_backend* h = host_sdl_backend();
    const char* why = "";
    if (!h->open(frame, pal, &why)) GTEST_SKIP() << "no dummy video driver: " << why;

    host_pointer arrow{};
    arrow.visible = 1;
    for (int r = 0; r < 16; r++) {
        // Outline black, inside white, an inverting stripe, the rest transparent.
        const uint16_t body = r < 12 ? uint16_t(0xFFFF << (15 - r)) : 0;
        arrow.masks[r] = uint16_t(~body | (r == 3 ? 0x0F00 : 0));
        arrow.masks[16 + r] = uint16_t(body & (body << 1)) | (r == 3 ? 0x0F00 : 0);
    }
    struct step {
        const char* what;
        int x, y, visible;
        int paint_x, paint_y, paint_w, paint_h;  // a rectangle of new colour, w 0 for none
        bool new_palette, console, other_shape;
    };
    const step steps[] = {
        {"first frame, pointer in the middle", 160, 100, 1, 0, 0, 0, 0, false, false, false},
        {"pointer one pixel right", 161, 100, 1, 0, 0, 0, 0, false, false, false},
        {"pointer still, nothing changed", 161, 100, 1, 0, 0, 0, 0, false, false, false},
        {"pointer far away", 10, 190, 1, 0, 0, 0, 0, false, false, false},
        {"pixels changed under the pointer", 10, 190, 1, 5, 185, 12, 4, false, false, false},
        {"pixels changed across the pointer's square", 10, 190, 1, 0, 193, 320, 1, false, false, false},
        {"pixels changed elsewhere, pointer still", 10, 190, 1, 200, 20, 30, 30, false, false, false},
        {"one pixel at the bottom right corner", 10, 190, 1, 319, 199, 1, 1, false, false, false},
        {"pointer over the right edge", 315, 5, 1, 0, 0, 0, 0, false, false, false},
        {"pointer over the top left corner", -5, -3, 1, 0, 0, 0, 0, false, false, false},
        {"pointer hidden", 100, 100, 0, 0, 0, 0, 0, false, false, false},
        {"pointer shown again", 100, 100, 1, 0, 0, 0, 0, false, false, false},
        {"pointer of another shape", 100, 100, 1, 0, 0, 0, 0, false, false, true},
        {"pointer moved and pixels changed apart", 40, 40, 1, 250, 150, 20, 20, false, false, false},
        {"palette changed", 41, 40, 1, 0, 0, 0, 0, true, false, false},
        {"text console", 41, 40, 1, 0, 0, 0, 0, false, true, false},
        {"back to the frame", 42, 41, 1, 0, 0, 0, 0, false, false, false},
        {"then a small move", 43, 41, 1, 0, 0, 0, 0, false, false, false},
    };
    static uint8_t text[640 * 400];
    for (size_t i = 0; i < sizeof text; i++) text[i] = uint8_t((i / 7) & 15);
    uint8_t colour = 1;
    for (const step& s : steps) {
        host_pointer p = arrow;
        p.x = s.x;
        p.y = s.y;
        p.visible = s.visible;
        if (s.other_shape) p.masks[16 + 5] ^= 0x00F0, p.hotx = 3;
        for (int y = s.paint_y; y < s.paint_y + s.paint_h; y++)
            for (int x = s.paint_x; x < s.paint_x + s.paint_w; x++) frame[y * 320 + x] = colour;
        colour = uint8_t(colour * 5 + 3);
        if (s.new_palette) pal[3 * 9] ^= 21;
        if (s.console) h->present(text, 640, 400, pal, &p);
        else h->present(frame, 320, 200, pal, &p);
        const std::vector<uint8_t> shown = window_pixels();
        ASSERT_FALSE(shown.empty()) << s.what;
        expose_and_wait(h);
        EXPECT_TRUE(shown == window_pixels()) << s.what;
    }
    h->close();
}

}  // namespace
