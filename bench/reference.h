// The yardstick every figure is held against: memcpy of the same number of
// bytes, measured in the same run.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

// Nanoseconds memcpy takes for bytes bytes between two buffers of that size
// that were just copied (warm: in cache when they fit).  Measured once per
// size on first use: the median of several batches of at least 5 ms.
double memcpy_ns(size_t bytes);

// Wall clock around a benchmark loop, for the ratio to memcpy.
struct loop_clock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double elapsed_ns() const {
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
};

// Sets bytes_per_second for bytes per iteration and the counter x_memcpy:
// how many times longer one iteration took than memcpy of the same bytes.
// ns is the wall time of the whole loop.
void report_against_memcpy(benchmark::State& state, size_t bytes, double ns);

// The same for pixels: items_per_second counts pixels, and the memcpy
// compared is one of as many bytes as pixels were written.
void report_pixels_against_memcpy(benchmark::State& state, size_t pixels, double ns);
