// The host's cost per present: opens the SDL backend (a 960x600 window, the
// frame at 3x) and times present() over many frames, each with a changed
// frame and palette and the pointer moving.  Needs a display (idle.sh runs
// it under Xvfb).
//   zep_present_host [FRAMES] [--no-pointer]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/present_common.h"
#include "host/host.h"

int main(int argc, char** argv) {
    int frames = 2000;
    bool pointer = true;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--no-pointer"))
            pointer = false;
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
