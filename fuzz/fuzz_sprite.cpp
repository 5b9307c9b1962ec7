// Fuzzes the sprite-file reader over the editor's whole range of slots.
#include "fuzz/fuzz_common.h"
#include "toolkit/formats/loadspr.h"

static block set[SPRITE_LAST_SLOT + 1], again[SPRITE_LAST_SLOT + 1];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t pal[768], pal2[768];
    FUZZ_CHECK(sprites_decode(data, size, pal, set, 0, SPRITE_LAST_SLOT) == 0);
    int16_t last = -1;
    size_t total = 0;
    for (int n = 0; n <= SPRITE_LAST_SLOT; n++) {
        if (!set[n]) continue;
        total += fuzz_pixels(set[n]);
        last = int16_t(n);
    }
    if (last >= 0 && total <= FUZZ_ROUNDTRIP_PIXELS) {
        fuzz_palette_6bit(pal);
        byte_writer w;
        sprites_encode(w, pal, set, 0, last);
        FUZZ_CHECK(sprites_decode(w.out.data(), w.size(), pal2, again, 0, SPRITE_LAST_SLOT) == 0);
        FUZZ_CHECK(memcmp(pal, pal2, 768) == 0);
        for (int n = 0; n <= SPRITE_LAST_SLOT; n++) {
            FUZZ_CHECK((set[n] == nullptr) == (again[n] == nullptr));
            if (set[n]) fuzz_same_block(set[n], again[n]);
        }
        wfreesprites(again, 0, SPRITE_LAST_SLOT);
    }
    wfreesprites(set, 0, SPRITE_LAST_SLOT);
    return 0;
}
