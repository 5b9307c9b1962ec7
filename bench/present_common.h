// Shared by the two present benchmarks: a changing 320x200 frame, and the
// summary line both print.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

// Frame number n: diagonal bands that move one pixel per frame, a flat
// panel and a noise patch, so every present shows a changed picture.
inline void present_frame(uint8_t* px, uint32_t n) {
    uint32_t s = 0x9e3779b9u ^ n;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            uint8_t v = uint8_t(((x + y + n) >> 3) & 0x3f);
            if (x >= 200 && x < 300 && y >= 20 && y < 120) v = 200;
            if (x >= 20 && x < 84 && y >= 100 && y < 164) {
                s ^= s << 13;
                s ^= s >> 17;
                s ^= s << 5;
                v = uint8_t(s >> 24);
            }
            px[y * 320 + x] = v;
        }
}

// A palette of 6-bit components that shifts with n.
inline void present_palette(uint8_t* pal, uint32_t n) {
    for (int i = 0; i < 768; i++) pal[i] = uint8_t((i * 7 + n) & 63);
}

// Prints "NAME: N presents, median M us, mean A us, p10 L us, p90 H us,
// cpu C us per present" on one line.
inline void present_summary(const char* name, std::vector<double> us, double cpu_us_total) {
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us) sum += v;
    const size_t n = us.size();
    printf("%s: %zu presents, median %.1f us, mean %.1f us, p10 %.1f us, p90 %.1f us, cpu %.1f us per present\n",
           name, n, us[n / 2], sum / double(n), us[n / 10], us[n * 9 / 10], cpu_us_total / double(n));
}

#include <sys/resource.h>
inline double process_cpu_us() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e6 + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}
