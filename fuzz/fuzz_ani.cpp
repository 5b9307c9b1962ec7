// Fuzzes the animation list reader: every value within its range, and the
// playback order within the sequence.
#include "fuzz/fuzz_common.h"
#include "tools/zeptool/ztani.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zt_ani ani;
    zt_ani_read(data, size, ani);
    FUZZ_CHECK(ani.lines >= 0 && ani.lines <= ZT_ANI_SLOTS);
    for (int i = 0; i < ZT_ANI_SLOTS; i++) {
        FUZZ_CHECK(ani.sprite[i] >= -1 && ani.sprite[i] <= ZT_ANI_MAX);
        FUZZ_CHECK(ani.delay[i] >= 0 && ani.delay[i] <= ZT_ANI_MAX);
    }
    int last = -1;
    for (int s : zt_ani_frames(ani)) {
        FUZZ_CHECK(s > last && s < ZT_ANI_SLOTS && ani.sprite[s] >= 0);
        last = s;
    }
    return 0;
}
