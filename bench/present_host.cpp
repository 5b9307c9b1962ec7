// The host's cost per present: opens the SDL backend (a 960x600 window, the
// frame at 3x) and times present() over many frames, each with a changed
// frame and palette and the pointer moving.  Needs a display (idle.sh runs
// it under Xvfb).
//   zep_present_host [FRAMES] [--no-pointer]
//   zep_present_host --checksum
// --checksum prints a hash of the window's pixels after presents at three
// window sizes and of the text console, to show that a change to the
// backend leaves what it shows as it was.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/present_common.h"
#include "host/host.h"

namespace {

// FNV-1a over the window surface's visible pixels.
uint64_t window_hash() {
    SDL_Window* win = nullptr;
    for (Uint32 id = 1; id < 16 && !win; id++) win = SDL_GetWindowFromID(id);
    SDL_Surface* s = win ? SDL_GetWindowSurface(win) : nullptr;
    if (!s) return 0;
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < s->h; y++) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int i = 0; i < s->w * s->format->BytesPerPixel; i++) h = (h ^ row[i]) * 1099511628211ull;
    }
    printf("  %dx%d", s->w, s->h);
    return h;
}

void settle(const host_backend* h, uint64_t us) {
    host_event ev;
    const uint64_t until = h->now_us() + us;
    while (h->now_us() < until) h->wait_event(&ev, until, 1);
}

int checksums(const host_backend* h, uint8_t* frame, uint8_t* pal, host_pointer& ptr) {
    const int sizes[3][2] = {{960, 600}, {1000, 700}, {700, 450}};
    SDL_Window* win = nullptr;
    for (Uint32 id = 1; id < 16 && !win; id++) win = SDL_GetWindowFromID(id);
    for (const auto& sz : sizes) {
        SDL_SetWindowSize(win, sz[0], sz[1]);
        settle(h, 300000);
        for (uint32_t n = 0; n < 3; n++) {
            present_frame(frame, n * 77);
            present_palette(pal, n * 5);
            ptr.x = int32_t(n * 150);  // the last one hangs over the right edge
            ptr.y = int32_t(5 + n * 90);
            h->present(frame, 320, 200, pal, &ptr);
            printf("frame %u", n);
            printf(" %016llx\n", (unsigned long long)window_hash());
        }
        // The text console: a 640x400 image at half the scale.
        static uint8_t text[640 * 400];
        for (size_t i = 0; i < sizeof text; i++) text[i] = uint8_t((i / 7) & 15);
        h->present(text, 640, 400, pal, &ptr);
        printf("console");
        printf(" %016llx\n", (unsigned long long)window_hash());
    }
    h->close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 2000;
    bool pointer = true, check = false;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--no-pointer"))
            pointer = false;
        else if (!strcmp(argv[i], "--checksum"))
            check = true;
        else
            frames = atoi(argv[i]);
    }
    if (frames < 10) frames = 10;
    static uint8_t frame[64000];
    static uint8_t pal[768];
    const host_backend* h = host_sdl_backend();
    const char* why = "";
    if (!h->open(frame, pal, &why)) {
        fprintf(stderr, "zep_present_host: %s\n", why);
        return 1;
    }
    host_event ev;
    // Let the window appear and its first events arrive.
    const uint64_t settle = h->now_us() + 300000;
    while (h->now_us() < settle) h->wait_event(&ev, settle, 1);

    host_pointer ptr{};
    ptr.visible = pointer ? 1 : 0;
    for (int r = 0; r < 16; r++) {
        // An arrow: outline in black, inside white, the rest transparent.
        const uint16_t body = r < 12 ? uint16_t(0xFFFF << (15 - r)) : 0;
        ptr.masks[r] = uint16_t(~body);
        ptr.masks[16 + r] = uint16_t(body & (body << 1));
    }
    if (check) return checksums(h, frame, pal, ptr);
    std::vector<double> us;
    const int warmup = 50;
    double cpu_inside = 0;  // CPU time of this process spent inside present
    for (int n = 0; n < frames + warmup; n++) {
        present_frame(frame, uint32_t(n));
        present_palette(pal, uint32_t(n));
        ptr.x = 10 + n % 300;
        ptr.y = 10 + (n / 3) % 180;
        const double c0 = n >= warmup ? process_cpu_us() : 0;
        auto t0 = std::chrono::steady_clock::now();
        h->present(frame, 320, 200, pal, &ptr);
        auto t1 = std::chrono::steady_clock::now();
        const double c1 = n >= warmup ? process_cpu_us() : 0;
        if (n >= warmup) {
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            cpu_inside += c1 - c0;
        }
        while (h->wait_event(&ev, 0, 1)) {
        }
    }
    h->close();
    present_summary(pointer ? "host present" : "host present (no pointer)", us, cpu_inside);
    return 0;
}
