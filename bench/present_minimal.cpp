// A minimal SDL2 program presenting a 320x200 indexed frame at 3x through
// the window surface (the software framebuffer path the host uses): set the
// palette, convert the frame to the window's format, stretch it to 960x600,
// update the window.  Times each present over many frames.
//   zep_present_minimal [FRAMES]
// (SDL cannot stretch an indexed surface onto a 32-bit one in one blit, so
// the frame is converted at 320x200 first, then stretched.)
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/present_common.h"

int main(int argc, char** argv) {
    int frames = 2000;
    if (argc > 1) frames = atoi(argv[1]);
    if (frames < 10) frames = 10;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "zep_present_minimal: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win = SDL_CreateWindow("present", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 600,
                                       SDL_WINDOW_RESIZABLE);
    if (!win) {
        fprintf(stderr, "zep_present_minimal: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* screen = SDL_GetWindowSurface(win);
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 32, screen->format->format);
    if (!screen || !indexed || !rgb) {
        fprintf(stderr, "zep_present_minimal: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Event e;
    const Uint32 settle = SDL_GetTicks() + 300;
    while (SDL_GetTicks() < settle) SDL_WaitEventTimeout(&e, 10);

    static uint8_t frame[64000];
    static uint8_t pal[768];
    std::vector<double> us;
    double cpu_inside = 0;
    const int warmup = 50;
    SDL_Rect whole{0, 0, 960, 600};
    for (int n = 0; n < frames + warmup; n++) {
        present_frame(frame, uint32_t(n));
        present_palette(pal, uint32_t(n));
        for (int y = 0; y < 200; y++)
            memcpy(static_cast<uint8_t*>(indexed->pixels) + y * indexed->pitch, frame + y * 320, 320);
        const double c0 = process_cpu_us();
        auto t0 = std::chrono::steady_clock::now();
        SDL_Color colors[256];
        for (int i = 0; i < 256; i++) {
            auto up = [](uint8_t c) { return Uint8((c << 2) | (c >> 4)); };
            colors[i] = {up(pal[i * 3]), up(pal[i * 3 + 1]), up(pal[i * 3 + 2]), 255};
        }
        SDL_SetPaletteColors(indexed->format->palette, colors, 0, 256);
        const int bad = SDL_BlitSurface(indexed, nullptr, rgb, nullptr) ||
                        SDL_BlitScaled(rgb, nullptr, screen, &whole) || SDL_UpdateWindowSurface(win);
        if (bad) {
            fprintf(stderr, "zep_present_minimal: %s\n", SDL_GetError());
            return 1;
        }
        auto t1 = std::chrono::steady_clock::now();
        const double c1 = process_cpu_us();
        if (n >= warmup) {
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            cpu_inside += c1 - c0;
        }
        while (SDL_PollEvent(&e)) {
        }
    }
    // The last frame must be on the window: a few pixels checked.
    for (int k = 0; k < 64; k++) {
        const int x = (k * 37) % 320, y = (k * 23) % 200;
        const uint8_t v = frame[y * 320 + x];
        auto up = [](uint8_t c) { return Uint8((c << 2) | (c >> 4)); };
        const Uint32 want = SDL_MapRGB(screen->format, up(pal[v * 3]), up(pal[v * 3 + 1]), up(pal[v * 3 + 2]));
        const Uint32 got = *reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(screen->pixels) +
                                                            (y * 3 + 1) * screen->pitch + (x * 3 + 1) * 4);
        if ((got & 0xFFFFFF) != (want & 0xFFFFFF)) {
            fprintf(stderr, "zep_present_minimal: the window does not show the frame at (%d, %d)\n", x, y);
            return 1;
        }
    }
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(indexed);
    SDL_DestroyWindow(win);
    SDL_Quit();
    present_summary("minimal SDL2", us, cpu_inside);
    return 0;
}
