/*
 * Times plain memcpy and expresses a benchmark's own time as a multiple of it. Both report
 * functions divide the loop's wall time by the iteration count, then by the figure memcpy_ns
 * returns for the same size. That figure is measured on the first request and kept in a
 * function-local table, so later reports of that size reuse it.
 */
#include "bench/reference.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

double memcpy_ns(size_t bytes) {
    static std::map<size_t, double> known;
    auto it = known.find(bytes);
    if (it != known.end()) return it->second;
    // Zero bytes is timed as a one-byte copy, which keeps both buffers non-empty.
    const size_t n = bytes ? bytes : 1;
    std::vector<unsigned char> a(n, 0x5a), b(n, 0xa5);
    memcpy(b.data(), a.data(), n);
    // How many copies make a batch of about 5 ms.
    size_t reps = 1;
    for (;;) {
        loop_clock c;
        for (size_t i = 0; i < reps; i++) {
            memcpy(b.data(), a.data(), n);
            // Makes the compiler treat the buffers as observed here; otherwise it could drop the
            // repeated copies.
            benchmark::ClobberMemory();
        }
        if (c.elapsed_ns() >= 5e6 || reps >= (size_t(1) << 30)) break;
        reps *= 2;
    }
    // The first batches warm the buffers and the clock up; they are not kept.
    std::vector<double> batch;
    for (int k = -3; k < 9; k++) {
        loop_clock c;
        for (size_t i = 0; i < reps; i++) {
            memcpy(b.data(), a.data(), n);
            benchmark::ClobberMemory();
        }
        if (k >= 0) batch.push_back(c.elapsed_ns() / double(reps));
    }
    std::sort(batch.begin(), batch.end());
    // Nine batches are kept, so index 4 is the true median.
    double ns = batch[batch.size() / 2];
    known[bytes] = ns;
    return ns;
}

void report_against_memcpy(benchmark::State& state, size_t bytes, double ns) {
    const double iters = double(state.iterations());
    state.SetBytesProcessed(int64_t(iters * double(bytes)));
    const double per = iters > 0 ? ns / iters : 0;
    state.counters["x_memcpy"] = per / memcpy_ns(bytes);
    // Bytes per nanosecond equal GB/s: 8000 bytes in 400 ns give 20.
    state.counters["memcpy_GB/s"] = double(bytes) / memcpy_ns(bytes);
}

void report_pixels_against_memcpy(benchmark::State& state, size_t pixels, double ns) {
    const double iters = double(state.iterations());
    state.SetItemsProcessed(int64_t(iters * double(pixels)));
    const double per = iters > 0 ? ns / iters : 0;
    state.counters["x_memcpy"] = per / memcpy_ns(pixels);
    state.counters["memcpy_GB/s"] = double(pixels) / memcpy_ns(pixels);
}
