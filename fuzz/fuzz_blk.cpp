// Fuzzes the BLK reader.
#include "fuzz/fuzz_common.h"
#include "toolkit/formats/wblock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    block b = blk_decode(data, size);
    if (!b) return 0;
    if (fuzz_pixels(b) <= FUZZ_ROUNDTRIP_PIXELS) {
        byte_writer w;
        blk_encode(w, b);
        block c = blk_decode(w.out.data(), w.size());
        fuzz_same_block(b, c);
        wfreeblock(c);
    }
    wfreeblock(b);
    return 0;
}
