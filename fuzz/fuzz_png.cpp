// Fuzzes zeptool's PNG reader: any colour type; a palettised picture must
// come back the same through our writer, and a truecolour one must map to a
// palette without fault.
#include "fuzz/fuzz_common.h"
#include "tools/zeptool/ztcolour.h"
#include "tools/zeptool/ztpng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zt_png_image img;
    std::string err;
    if (!zt_png_decode(data, size, img, err)) return 0;
    const size_t pixels = size_t(img.width) * size_t(img.height);
    FUZZ_CHECK(img.width >= 1 && img.height >= 1);
    if (!img.indexed) {
        FUZZ_CHECK(img.rgba.size() == pixels * 4);
        if (pixels > FUZZ_ROUNDTRIP_PIXELS) return 0;
        uint8_t pal[768];
        for (int i = 0; i < 768; i++) pal[i] = uint8_t((i * 7) & 63);
        std::vector<uint8_t> px;
        FUZZ_CHECK(zt_map_truecolour(img.rgba.data(), pixels, pal, 1, true, px, err));
        FUZZ_CHECK(px.size() == pixels);
        return 0;
    }
    FUZZ_CHECK(img.pixels.size() == pixels && img.entries >= 1 && img.entries <= 256);
    fuzz_palette_6bit(img.pal);
    if (pixels > FUZZ_ROUNDTRIP_PIXELS) return 0;
    std::vector<uint8_t> out;
    FUZZ_CHECK(zt_png_encode(img.pixels.data(), img.width, img.height, img.pal, 256, false, out, err));
    zt_png_image back;
    FUZZ_CHECK(zt_png_decode(out.data(), out.size(), back, err));
    FUZZ_CHECK(back.indexed && back.pixels == img.pixels && memcmp(back.pal, img.pal, 768) == 0);
    return 0;
}
