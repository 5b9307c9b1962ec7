// Fuzzes zeptool's palette file reader.  The first byte picks the file
// name's extension; every palette read must survive each form it can be
// written in, and come back the same.
#include "fuzz/fuzz_common.h"
#include "tools/zeptool/ztpalette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* names[] = {"x.pal", "x.gpl", "x.act", "x.hex", "x.txt", "x.dat"};
    const std::string name = names[data[0] % 6];
    std::vector<uint8_t> bytes(data + 1, data + size);
    zt_palette pal;
    std::string err;
    if (!zt_palette_decode(name, bytes, pal, err)) return 0;
    FUZZ_CHECK(pal.entries >= 1 && pal.entries <= 256);
    const struct {
        zt_pal_form form;
        const char* name;
    } forms[] = {{zt_pal_form::jasc, "y.pal"}, {zt_pal_form::gpl, "y.gpl"}, {zt_pal_form::act, "y.act"},
                 {zt_pal_form::hex, "y.hex"},  {zt_pal_form::txt, "y.txt"}};
    for (auto& f : forms) {
        zt_palette back;
        FUZZ_CHECK(zt_palette_decode(f.name, zt_palette_encode(pal, f.form, "fuzz"), back, err));
        FUZZ_CHECK(back.entries == pal.entries && memcmp(back.rgb, pal.rgb, size_t(pal.entries) * 3) == 0);
    }
    uint8_t pal6[768];
    zt_palette_to6(pal, pal6);
    fuzz_palette_6bit(pal6);
    return 0;
}
