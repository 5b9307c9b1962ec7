// The benchmark program: sets the 320x200 mode with no host attached, then
// runs Google Benchmark.  memcpy of the sizes the figures are held against
// is listed too, as BM_memcpy/BYTES.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/content.h"
#include "bench/reference.h"
#include "toolkit/formats/wpcx.h"
#include "toolkit/device/video.h"
#include "toolkit/wscreen.h"

namespace {

void BM_memcpy(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    std::vector<unsigned char> a(n, 1), b(n, 2);
    loop_clock c;
    for (auto _ : state) {
        memcpy(b.data(), a.data(), n);
        benchmark::ClobberMemory();
    }
    report_against_memcpy(state, n, c.elapsed_ns());
}
// A 64x64 sprite, a 320x200 frame, a 2001-slot set of 64x64 sprites, a
// 4096x4096 picture, and the 64 MiB of the usual memory-bandwidth figure.
BENCHMARK(BM_memcpy)->Arg(4096)->Arg(64000)->Arg(8208887)->Arg(4096 * 4096)->Arg(64 << 20);

}  // namespace

// --write-pictures=DIR: writes the pictures the codec benchmarks use as PCX
// files (DIR/art-320x200.pcx, DIR/art-2048x2048.pcx, DIR/art-4096x4096.pcx
// and the banded DIR/bands-320x200.pcx, DIR/bands-4096x4096.pcx), for timing
// other programs on the same pictures.
int write_pictures(const char* dir) {
    if (mkdir(dir, 0777) != 0 && errno != EEXIST) {
        fprintf(stderr, "zep_bench: cannot make %s\n", dir);
        return 1;
    }
    struct side {
        int32_t w, h;
        uint32_t seed;
        bool bands;
    };
    const side sides[] = {{320, 200, 29, false}, {2048, 2048, 30, false}, {4096, 4096, 31, false},
                          {320, 200, 32, true},  {4096, 4096, 33, true}};
    for (const side& s : sides) {
        block b = s.bands ? bench_bands(s.w, s.h, s.seed) : bench_pixel_art(s.w, s.h, s.seed);
        std::vector<uint8_t> pal = bench_palette(s.seed);
        const std::string name = std::string(dir) + (s.bands ? "/bands-" : "/art-") + std::to_string(s.w) + "x" +
                                 std::to_string(s.h) + ".pcx";
        if (wsavepcx(name.c_str(), b, pal.data()) != 0) {
            fprintf(stderr, "zep_bench: cannot write %s\n", name.c_str());
            return 1;
        }
        wfreeblock(b);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && !strncmp(argv[1], "--write-pictures=", 17)) return write_pictures(argv[1] + 17);
    // A long-running program has freed a large block before: glibc then
    // serves blocks up to that size from its heap instead of fresh mappings,
    // and keeps them.  Doing it once here makes every figure independent of
    // which benchmarks ran before it (a filtered run gives the same numbers).
    void* big = malloc(size_t(30) << 20);
    benchmark::DoNotOptimize(big);
    free(big);
    vga256();
    wnormscreen();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
