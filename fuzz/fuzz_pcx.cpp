// Fuzzes the PCX reader.
#include "fuzz/fuzz_common.h"
#include "toolkit/formats/wpcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t pal[768] = {}, pal2[768];
    block b = pcx_decode(data, size, pal);
    if (!b) return 0;
    if (fuzz_pixels(b) <= FUZZ_ROUNDTRIP_PIXELS) {
        fuzz_palette_6bit(pal);
        byte_writer w;
        pcx_encode(w, b, pal);
        block c = pcx_decode(w.out.data(), w.size(), pal2);
        fuzz_same_block(b, c);
        FUZZ_CHECK(memcmp(pal, pal2, 768) == 0);
        wfreeblock(c);
    }
    wfreeblock(b);
    return 0;
}
