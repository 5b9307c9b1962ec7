// Codec benchmarks: every picture format's in-memory encoder and decoder at
// 320x200 and 4096x4096 on pixel art, and a full 2001-slot set of 64x64
// sprites encoded, decoded, saved and loaded through the file functions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/content.h"
#include "bench/reference.h"
#include "toolkit/formats/bytes.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/formats/wblock.h"
#include "toolkit/formats/wbmp.h"
#include "toolkit/formats/wcel.h"
#include "toolkit/formats/wiff.h"
#include "toolkit/formats/wpak.h"
#include "toolkit/formats/wpcx.h"
#include "toolkit/wscreen.h"

namespace {

// An 8-plane ILBM picture compressed with ByteRun1, as paint programs write
// them; the toolkit writes "PBM " only, so this one is built here.
void ilbm_encode(byte_writer& out, block b, const uint8_t* pal) {
    // A block starts with its width and height as little-endian 16-bit values, and the pixels
    // follow: 320 is stored as 0x40, 0x01.
    const int32_t w = b[0] | (b[1] << 8), h = b[2] | (b[3] << 8);
    // ILBM pads a plane's line to whole 16-bit words. For w = 320 that gives 20 words, so linelen
    // is 40 and the eight planes of one row take 320 bytes.
    const size_t linelen = 2 * ((size_t(w) + 15) / 16), rowlen = linelen * 8;
    out.bytes("FORM", 4);
    // Placeholder for the FORM length at offset 4, filled in once the size is known.
    out.u32be(0);
    out.bytes("ILBM", 4);
    out.bytes("BMHD", 4);
    out.u32be(20);
    out.u16be(uint16_t(w));
    out.u16be(uint16_t(h));
    // Two 16-bit fields in one write, the picture's x and y origin; the BMHD fields through the
    // page size must add up to the 20 bytes announced above.
    out.u32be(0);
    out.u8(8);   // planes
    out.u8(0);   // masking
    out.u8(1);   // ByteRun1
    out.u8(0);
    out.u16be(0);
    out.u8(1);
    out.u8(1);
    out.u16be(uint16_t(w));
    out.u16be(uint16_t(h));
    out.bytes("CMAP", 4);
    out.u32be(768);
    // Scales 6-bit components to the 8-bit range CMAP uses, so 63 becomes 252.
    for (int i = 0; i < 768; i++) out.u8(uint8_t(pal[i] * 4));
    out.bytes("BODY", 4);
    // Remembered as an offset, not a pointer, because the buffer may move as the body grows.
    const size_t body_len_at = out.size();
    out.u32be(0);
    const size_t body = out.size();
    std::vector<uint8_t> row(rowlen);
    const uint8_t* px = wblockpixels(b);
    for (int32_t y = 0; y < h; y++) {
        // The bits below are only ORed in, so leftovers from the previous row would show through
        // without this.
        std::fill(row.begin(), row.end(), 0);
        const uint8_t* src = px + size_t(y) * w;
        // Splits the pixels into planes: bit p of pixel x goes to plane p's line, leftmost pixel
        // in the top bit. Pixel 10 lands in byte 1 under mask 0x80 >> 2 = 0x20.
        for (int p = 0; p < 8; p++)
            for (int32_t x = 0; x < w; x++)
                if (src[x] & (1 << p)) row[size_t(p) * linelen + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        writeline(out, row.data(), int32_t(rowlen));
    }
    // Taken before the pad byte is added, since an IFF chunk length does not count its padding.
    const uint32_t body_bytes = uint32_t(out.size() - body);
    for (int k = 0; k < 4; k++) out.out[body_len_at + k] = uint8_t(body_bytes >> (24 - 8 * k));
    // IFF chunks start at even offsets, so an odd body gets one zero byte. The FORM length
    // computed next does include it, and leaves out the 8 bytes of "FORM" and the length itself.
    if (out.size() & 1) out.u8(0);
    const uint32_t form = uint32_t(out.size() - 8);
    for (int k = 0; k < 4; k++) out.out[4 + k] = uint8_t(form >> (24 - 8 * k));
}

// Gives the formats one calling shape, so the same two benchmark functions serve them all. The
// adapters in the table capture nothing, which lets them convert to plain function pointers; those
// for BLK and PAK ignore the palette.
struct codec {
    const char* name;
    void (*encode)(byte_writer&, block, const uint8_t*);
    // Returns a block the caller releases with wfreeblock, or null, which decode_bench treats as
    // failure.
    block (*decode)(const uint8_t*, size_t, uint8_t*);
};

// Registered benchmarks hold pointers to these entries, so the table must stay at namespace scope
// and live until the runs end.
const codec codecs[] = {
    {"BLK", [](byte_writer& o, block b, const uint8_t*) { blk_encode(o, b); },
     [](const uint8_t* d, size_t n, uint8_t*) { return blk_decode(d, n); }},
    {"PAK", [](byte_writer& o, block b, const uint8_t*) { pak_encode(o, b); },
     [](const uint8_t* d, size_t n, uint8_t*) { return pak_decode(d, n); }},
    {"PCX", pcx_encode, [](const uint8_t* d, size_t n, uint8_t* p) { return pcx_decode(d, n, p); }},
    {"CEL", cel_encode, [](const uint8_t* d, size_t n, uint8_t* p) { return cel_decode(d, n, p); }},
    {"BMP", bmp_encode, [](const uint8_t* d, size_t n, uint8_t* p) { return bmp_decode(d, n, p); }},
    {"IFF_PBM",
     [](byte_writer& o, block b, const uint8_t* p) {
         writeiff(o, int16_t(b[0] | (b[1] << 8)), int16_t(b[2] | (b[3] << 8)), b, p);
     },
     [](const uint8_t* d, size_t n, uint8_t* p) { return iff_decode(d, n, p); }},
    {"IFF_ILBM", ilbm_encode, [](const uint8_t* d, size_t n, uint8_t* p) { return iff_decode(d, n, p); }},
};

struct picture {
    block b;
    std::vector<uint8_t> pal;
    int32_t w, h;
};

// The pictures, made on first use: pixel art at every size, and the banded
// picture (flat areas, noise, sparse noise) at 320x200 and 4096x4096.
picture& picture_of(int32_t w, bool bands) {
    // The first call builds all five pictures, whichever one is asked for, so callers fetch theirs
    // before the timed loop. Sizes and seeds match those in write_pictures in bench_main.cpp;
    // change both together, or the exported files no longer show the same pictures.
    static picture small{bench_pixel_art(320, 200, 29), bench_palette(29), 320, 200};
    static picture mid{bench_pixel_art(2048, 2048, 30), bench_palette(30), 2048, 2048};
    static picture big{bench_pixel_art(4096, 4096, 31), bench_palette(31), 4096, 4096};
    static picture small_bands{bench_bands(320, 200, 32), bench_palette(32), 320, 200};
    static picture big_bands{bench_bands(4096, 4096, 33), bench_palette(33), 4096, 4096};
    if (bands) return w == 320 ? small_bands : big_bands;
    return w == 320 ? small : w == 2048 ? mid : big;
}

void encode_bench(benchmark::State& state, const codec* c, int32_t w, bool bands) {
    picture& p = picture_of(w, bands);
    size_t file_bytes = 0;
    loop_clock clock;
    for (auto _ : state) {
        // A fresh writer per round, so growing the output buffer counts towards the encoding time.
        byte_writer out;
        c->encode(out, p.b, p.pal.data());
        file_bytes = out.size();
        benchmark::DoNotOptimize(out.out.data());
    }
    // The amount reported is the pixel count, not the coded size: 64000 for 320x200 whatever the
    // format. The coded size goes out as a separate counter.
    report_against_memcpy(state, size_t(p.w) * p.h, clock.elapsed_ns());
    state.counters["file_bytes"] = double(file_bytes);
}

void decode_bench(benchmark::State& state, const codec* c, int32_t w, bool bands) {
    picture& p = picture_of(w, bands);
    byte_writer file;
    c->encode(file, p.b, p.pal.data());
    uint8_t pal[768];
    block check = c->decode(file.out.data(), file.size(), pal);
    // Compares the 4 size bytes along with the pixels, 64004 bytes at 320x200, so wrong dimensions
    // fail too. The palette is not compared.
    if (!check || memcmp(check, p.b, 4 + size_t(p.w) * p.h) != 0) {
        state.SkipWithError("the decoder does not give the encoded picture back");
        wfreeblock(check);
        return;
    }
    wfreeblock(check);
    loop_clock clock;
    for (auto _ : state) {
        block b = c->decode(file.out.data(), file.size(), pal);
        benchmark::DoNotOptimize(b);
        // Releasing the block is part of the timed round and keeps 4096x4096 runs from piling up
        // 16 MiB a time.
        wfreeblock(b);
    }
    report_against_memcpy(state, size_t(p.w) * p.h, clock.elapsed_ns());
    state.counters["file_bytes"] = double(file.size());
}

// A full set: every one of the 2001 slots holds a 64x64 sprite.
struct sprite_set {
    block slots[SPRITE_LAST_SLOT + 1];
    std::vector<uint8_t> pal = bench_palette(37);
    sprite_set() {
        // Seeds differ by slot, so the sprites are not copies of one another. Odd slots get the
        // transparent background, colour 0, and even slots the opaque colour 17.
        for (int i = 0; i <= SPRITE_LAST_SLOT; i++) slots[i] = bench_pixel_art(64, 64, uint32_t(1000 + i), i % 2);
    }
};
// Built on first use and shared by the sprite benchmarks, which must leave its blocks unfreed and
// unchanged.
sprite_set& full_set() {
    static sprite_set s;
    return s;
}

// Where the file benchmarks write: $ZEP_BENCH_DIR, else a new directory in /tmp.
const std::string& bench_dir() {
    static std::string dir = [] {
        // A directory given by the caller is left alone at exit; cleanup is registered just for
        // the one made below.
        if (const char* d = getenv("ZEP_BENCH_DIR")) return std::string(d);
        char t[] = "/tmp/zepbench.XXXXXX";
        if (!mkdtemp(t)) return std::string(".");
        std::string made = t;
        // The exit handler cannot capture, and dir is destroyed before it runs, because dir
        // finishes construction after the atexit call. This copy is complete before that call, so
        // it outlives the handler.
        static std::string for_cleanup = made;
        atexit([] {
            std::string f = for_cleanup + "/set.spr";
            unlink(f.c_str());
            // Succeeds on an empty directory, so any new file written there must be unlinked above
            // as well.
            rmdir(for_cleanup.c_str());
        });
        return made;
    }();
    return dir;
}

void BM_sprites_encode(benchmark::State& state) {
    sprite_set& s = full_set();
    size_t bytes = 0;
    loop_clock clock;
    for (auto _ : state) {
        byte_writer out;
        sprites_encode(out, s.pal.data(), s.slots, 0, SPRITE_LAST_SLOT);
        bytes = out.size();
        benchmark::DoNotOptimize(out.out.data());
    }
    // Measured against the encoded file's size, unlike the picture codecs, which use the pixel
    // count.
    report_against_memcpy(state, bytes, clock.elapsed_ns());
}
BENCHMARK(BM_sprites_encode)->Unit(benchmark::kMillisecond);

void BM_sprites_decode(benchmark::State& state) {
    sprite_set& s = full_set();
    byte_writer file;
    sprites_encode(file, s.pal.data(), s.slots, 0, SPRITE_LAST_SLOT);
    // Static storage starts the slots as null and keeps 2001 pointers off the stack.
    static block got[SPRITE_LAST_SLOT + 1];
    uint8_t pal[768];
    loop_clock clock;
    for (auto _ : state) {
        sprites_decode(file.out.data(), file.size(), pal, got, 0, SPRITE_LAST_SLOT);
        benchmark::DoNotOptimize(got[SPRITE_LAST_SLOT]);
        wfreesprites(got, 0, SPRITE_LAST_SLOT);
    }
    report_against_memcpy(state, file.size(), clock.elapsed_ns());
}
BENCHMARK(BM_sprites_decode)->Unit(benchmark::kMillisecond);

size_t file_size(const std::string& name) {
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) return 0;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fclose(f);
    // A missing file and a failed ftell, which returns -1, both come out as 0.
    return n > 0 ? size_t(n) : 0;
}

// Saving through the file functions: the editor's savesprites (no backup)
// and the toolkit's wsavesprites; both write a temporary file, flush it to
// the disk and rename it over the old one.
void BM_sprites_save(benchmark::State& state) {
    // Argument 0 times savesprites and 1 times wsavesprites, as the argument's name in the report
    // suggests.
    const bool editor_writer = state.range(0) == 0;
    sprite_set& s = full_set();
    const std::string name = bench_dir() + "/set.spr";
    loop_clock clock;
    for (auto _ : state) {
        int16_t r = editor_writer ? savesprites(s.pal.data(), name.c_str(), s.slots, 0)
                                  : wsavesprites(s.pal.data(), name.c_str(), s.slots, 0, SPRITE_LAST_SLOT);
        if (r != 0) {
            state.SkipWithError("the sprite file could not be written");
            break;
        }
    }
    report_against_memcpy(state, file_size(name), clock.elapsed_ns());
    // The directory is shown with the result because the figure depends on the disk behind it.
    state.SetLabel(bench_dir());
}
// Wall-clock time is used because waiting for the flush to disk takes hardly any CPU time.
BENCHMARK(BM_sprites_save)->ArgName("wsavesprites")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loading the whole set with wloadsprites from a warm page cache, and
// releasing it.
void BM_sprites_load(benchmark::State& state) {
    sprite_set& s = full_set();
    const std::string name = bench_dir() + "/set.spr";
    // Writes its own file, so a filtered run works without BM_sprites_save having gone first.
    if (savesprites(s.pal.data(), name.c_str(), s.slots, 0) != 0) {
        state.SkipWithError("the sprite file could not be written");
        return;
    }
    static block got[SPRITE_LAST_SLOT + 1];
    uint8_t pal[768];
    wloadsprites(pal, name.c_str(), got, 0, SPRITE_LAST_SLOT);  // warms the page cache
    wfreesprites(got, 0, SPRITE_LAST_SLOT);
    loop_clock clock;
    for (auto _ : state) {
        wloadsprites(pal, name.c_str(), got, 0, SPRITE_LAST_SLOT);
        benchmark::DoNotOptimize(got[SPRITE_LAST_SLOT]);
        wfreesprites(got, 0, SPRITE_LAST_SLOT);
    }
    report_against_memcpy(state, file_size(name), clock.elapsed_ns());
    state.SetLabel(bench_dir());
}
BENCHMARK(BM_sprites_load)->Unit(benchmark::kMillisecond)->UseRealTime();

// Registers encode and decode of every codec on pixel art at 320x200 and
// 4096x4096 (PCX also at 2048x2048, the size other programs' PCX figures are
// quoted for), and on the banded picture at both sizes ("bands-4096x4096").
int register_codecs() {
    struct size_case {
        int32_t w, h;
        bool bands;
    };
    const size_case sizes[] = {{320, 200, false}, {2048, 2048, false}, {4096, 4096, false},
                               {320, 200, true},  {4096, 4096, true}};
    // Taken by reference, since &c is kept by the benchmarks; the address of a loop copy would
    // dangle.
    for (const codec& c : codecs) {
        const bool pcx = std::string(c.name) == "PCX";
        for (const size_case& s : sizes) {
            // PCX therefore runs at five sizes and the other formats at four.
            if (s.w == 2048 && !pcx) continue;
            const std::string size =
                std::string(s.bands ? "bands-" : "") + std::to_string(s.w) + "x" + std::to_string(s.h);
            const auto unit = s.w == 320 ? benchmark::kMicrosecond : benchmark::kMillisecond;
            // The ILBM encoder is this benchmark's own helper, not toolkit code, so that format is
            // timed for decoding alone.
            if (std::string(c.name) != "IFF_ILBM")
                benchmark::RegisterBenchmark(("BM_encode/" + std::string(c.name) + "/" + size).c_str(), encode_bench,
                                             &c, s.w, s.bands)
                    ->Unit(unit);
            benchmark::RegisterBenchmark(("BM_decode/" + std::string(c.name) + "/" + size).c_str(), decode_bench, &c,
                                         s.w, s.bands)
                ->Unit(unit);
        }
    }
    return 0;
}
// The initialiser registers the benchmarks before main starts, ahead of the run there. It must
// stay below codecs, as variables in one file are initialised in order.
const int registered = register_codecs();

}  // namespace
