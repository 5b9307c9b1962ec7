// Fuzzes zeptool's GIF frame reader: every frame it composes is of the
// screen's size, each pixel transparent or opaque.
#include "fuzz/fuzz_common.h"
#include "tools/zeptool/ztgif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zt_gif_movie m;
    std::string err;
    if (!zt_gif_decode(data, size, 64, m, err)) return 0;
    FUZZ_CHECK(m.width >= 1 && m.height >= 1 && !m.frames.empty() && m.frames.size() <= 64);
    FUZZ_CHECK(m.table_entries >= 0 && m.table_entries <= 256);
    const size_t screen = size_t(m.width) * size_t(m.height);
    for (const zt_gif_movie::frame& f : m.frames) {
        FUZZ_CHECK(f.rgba.size() == screen * 4 && f.index.size() == screen);
        for (size_t i = 0; i < screen; i++) FUZZ_CHECK(f.rgba[i * 4 + 3] == 0 || f.rgba[i * 4 + 3] == 255);
    }
    return 0;
}
