// Fuzzes the font reader, then draws every character with the font.
#include "fuzz/fuzz_common.h"
#include "toolkit/wtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wfont f = wfontfrommemory(data, size);
    if (!f) return 0;
    static block page = wallocblock(320, 200);
    wsetscreen(page);
    char text[2] = {0, 0};
    for (int c = 0; c < WFONT_CHARS; c++) {
        woutchar(int16_t(c), int16_t(c % 40 * 8 - 8), int16_t(c / 40 * 50 - 8), f);
        text[0] = char(c ? c : ' ');
        wgettextwidth(text, f);
        wgettextheight(text, f);
    }
    wouttextxy(-5, 190, f, "Zep\x7f\x01 glyphs");
    wnormscreen();
    wfreefont(f);
    return 0;
}
