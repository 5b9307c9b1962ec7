// Fuzzes zeptool's sheet description reader: whatever it accepts, written
// again as a list and read back, gives the same frames in the same places.
#include "fuzz/fuzz_common.h"
#include "tools/zeptool/ztatlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zt_atlas a;
    std::string err;
    if (!zt_atlas_read(reinterpret_cast<const char*>(data), size, a, err)) return 0;
    for (const zt_atlas_frame& f : a.frames) {
        FUZZ_CHECK(f.w >= 1 && f.h >= 1 && f.x >= 0 && f.y >= 0);
        FUZZ_CHECK(f.slot >= -1 && f.slot <= 2000);
        if (f.trimmed) FUZZ_CHECK(int64_t(f.trim_x) + f.w <= f.source_w && int64_t(f.trim_y) + f.h <= f.source_h);
    }
    const std::string text = zt_atlas_write(a, zt_atlas_form::array);
    zt_atlas b;
    FUZZ_CHECK(zt_atlas_read(text.data(), text.size(), b, err));
    FUZZ_CHECK(b.frames.size() == a.frames.size());
    for (size_t i = 0; i < a.frames.size(); i++) {
        const zt_atlas_frame &f = a.frames[i], &g = b.frames[i];
        FUZZ_CHECK(f.x == g.x && f.y == g.y && f.w == g.w && f.h == g.h && f.trimmed == g.trimmed);
        FUZZ_CHECK(f.slot < 0 || f.slot == g.slot);
    }
    return 0;
}
