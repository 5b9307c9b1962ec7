// Fuzzes the IFF reader.
#include "fuzz/fuzz_common.h"
#include "toolkit/formats/wiff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t pal[768], pal2[768];
    memset(pal, 0, sizeof pal);
    block b = iff_decode(data, size, pal);
    if (!b) return 0;
    if (fuzz_pixels(b) <= FUZZ_ROUNDTRIP_PIXELS) {
        fuzz_palette_6bit(pal);
        byte_writer w;
        FUZZ_CHECK(writeiff(w, wgetblockwidth(b), wgetblockheight(b), b, pal) == 0);
        block c = iff_decode(w.out.data(), w.size(), pal2);
        fuzz_same_block(b, c);
        FUZZ_CHECK(memcmp(pal, pal2, 768) == 0);
        wfreeblock(c);
    }
    wfreeblock(b);
    return 0;
}
