// zeptool's PNG writer and reader against the libpng route they replaced
// (zlib level 6, rows unfiltered, the same chunks), in one run, on pixel art
// and on the banded picture at 320x200 and 4096x4096: medians of timed
// batches, and the file sizes.
//   zep_bench_png [repetitions]
#include <png.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/content.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztpng.h"

namespace {

// libpng hands its output over in pieces of varying size. Each is appended to the vector that
// libpng_encode registered as the io pointer.
void on_write(png_structp png, png_bytep p, size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), p, p + n);
}
// Does nothing because the vector has no buffer to empty. Given a null flush function, libpng
// would use its default, which treats the io pointer as a FILE*.
void on_flush(png_structp) {}

struct source {
    const std::vector<uint8_t>* in;
    // Offset of the next unread byte. It never passes in->size(), so the subtraction in on_read
    // cannot wrap.
    size_t at;
};
void on_read(png_structp png, png_bytep p, size_t n) {
    auto* s = static_cast<source*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in libpng_decode, so a short input never
    // reaches the memcpy.
    if (n > s->in->size() - s->at) png_error(png, "short");
    memcpy(p, s->in->data() + s->at, n);
    s->at += n;
}

// The former writer: libpng at its default level, no filters.
bool libpng_encode(const uint8_t* px, int w, int h, const uint8_t* pal6, std::vector<uint8_t>& out) {
    out.clear();
    // A starting guess of a quarter byte per pixel, 17024 bytes for 320x200. A larger file just
    // makes the vector grow in on_write.
    out.reserve(size_t(w) * h / 4 + 1024);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error in the calls below lands here a second time with a nonzero value. out may
    // then hold part of a file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_color plte[256];
    // pal6 must hold 768 components, three per colour, each widened to the 8 bits PLTE stores.
    for (int i = 0; i < 256; i++) plte[i] = {zt_to8(pal6[i * 3]), zt_to8(pal6[i * 3 + 1]), zt_to8(pal6[i * 3 + 2])};
    png_set_write_fn(png, &out, on_write, on_flush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, plte, 256);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < h; y++) png_write_row(png, px + size_t(y) * w);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The former reader's palettised path.
bool libpng_decode(const std::vector<uint8_t>& in, std::vector<uint8_t>& px) {
    source src{&in, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, on_read);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // One byte per pixel is enough only for single-channel images of at most 8 bits, since no
    // libpng transform is requested.
    px.assign(size_t(w) * h, 0);
    // The row pointers point into px, so px has to have its final size before they are taken.
    for (png_uint_32 y = 0; y < h; y++) rows.push_back(px.data() + size_t(y) * w);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Median over batches of at least 20 ms (and 3 calls) of one call's time.
double median_seconds(const std::function<void()>& f, int reps) {
    using clk = std::chrono::steady_clock;
    std::vector<double> t;
    for (int r = 0; r < reps; r++) {
        int n = 0;
        const auto t0 = clk::now();
        auto t1 = t0;
        // Both limits must be met: an 8 ms call runs 3 times (24 ms), a 1 ms call about 20 times.
        // Fast calls are thus averaged over many runs.
        do {
            f();
            n++;
            t1 = clk::now();
        } while (n < 3 || t1 - t0 < std::chrono::milliseconds(20));
        t.push_back(std::chrono::duration<double>(t1 - t0).count() / n);
    }
    std::sort(t.begin(), t.end());
    // With an even count this is the upper of the two middle values, e.g. the third smallest of
    // four.
    return t[t.size() / 2];
}

// 0.0005 s gives "500.0 us" and 0.0025 s gives "2.50 ms".
std::string show(double s) {
    char b[32];
    if (s < 1e-3) snprintf(b, sizeof b, "%.1f us", s * 1e6);
    else snprintf(b, sizeof b, "%.2f ms", s * 1e3);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? atoi(argv[1]) : 5;
    struct {
        const char* name;
        int w, h;
        bool bands;
    } pictures[] = {{"pixel art 320x200", 320, 200, false},
                    {"banded 320x200", 320, 200, true},
                    {"pixel art 4096x4096", 4096, 4096, false},
                    {"banded 4096x4096", 4096, 4096, true}};
    printf("| picture | encode: libpng / ours / speed-up | decode: libpng / ours / speed-up | bytes: libpng / ours |\n");
    printf("|---|---|---|---|\n");
    for (const auto& p : pictures) {
        block b = p.bands ? bench_bands(p.w, p.h, 33) : bench_pixel_art(p.w, p.h, 31);
        const std::vector<uint8_t> pal = bench_palette(33);
        // Points into b's pixels, so b is freed only after the last timing.
        const uint8_t* px = wblockpixels(b);
        std::vector<uint8_t> theirs, ours, back;
        std::string err;
        if (!libpng_encode(px, p.w, p.h, pal.data(), theirs) ||
            !zt_png_encode(px, p.w, p.h, pal.data(), 256, false, ours, err)) {
            fprintf(stderr, "%s: encode failed\n", p.name);
            return 1;
        }
        zt_png_image img;
        // Each reader gets the other side's file, so a mistake shared by our writer and reader
        // cannot cancel itself out. Nothing is timed unless both results match the source pixels.
        if (!zt_png_decode(theirs.data(), theirs.size(), img, err) ||
            memcmp(img.pixels.data(), px, size_t(p.w) * p.h) != 0 || !libpng_decode(ours, back) ||
            memcmp(back.data(), px, size_t(p.w) * p.h) != 0) {
            fprintf(stderr, "%s: the pictures differ after a round trip\n", p.name);
            return 1;
        }
        // Takes the output of both timed encoders, leaving theirs and ours intact for the decode
        // timings and the size column.
        std::vector<uint8_t> scratch;
        const double e_old = median_seconds([&] { libpng_encode(px, p.w, p.h, pal.data(), scratch); }, reps);
        const double e_new = median_seconds([&] { zt_png_encode(px, p.w, p.h, pal.data(), 256, false, scratch, err); }, reps);
        // Both decoders are timed on the same bytes, ours, so the ratio compares readers and not
        // files.
        const double d_old = median_seconds([&] { libpng_decode(ours, back); }, reps);
        const double d_new = median_seconds([&] { zt_png_decode(ours.data(), ours.size(), img, err); }, reps);
        // A speed-up above 1 means ours is faster. The percentage is relative to libpng's size:
        // 900 bytes against 1000 prints -10.0 %.
        printf("| %s | %s / %s / %.2fx | %s / %s / %.2fx | %zu / %zu (%+.1f %%) |\n", p.name, show(e_old).c_str(),
               show(e_new).c_str(), e_old / e_new, show(d_old).c_str(), show(d_new).c_str(), d_old / d_new,
               theirs.size(), ours.size(), 100.0 * (double(ours.size()) - double(theirs.size())) / double(theirs.size()));
        wfreeblock(b);
    }
    return 0;
}
