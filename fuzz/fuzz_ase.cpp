// Fuzzes zeptool's .aseprite reader: whatever it accepts composes without
// fault, and written again by our writer reads back the same.
#include "fuzz/fuzz_common.h"
#include "tools/zeptool/ztase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zt_ase_file f;
    std::string err;
    if (!zt_ase_decode(data, size, f, err)) return 0;
    FUZZ_CHECK(f.width >= 1 && f.height >= 1 && !f.frames.empty());
    FUZZ_CHECK(f.depth == 8 || f.depth == 16 || f.depth == 32);
    size_t pixels = 0;
    bool tilemap = false;
    for (const zt_ase_frame& fr : f.frames)
        for (const zt_ase_cel& c : fr.cels) {
            tilemap = tilemap || c.tilemap;
            if (c.linked_frame < 0 && !c.tilemap) FUZZ_CHECK(c.pixels.size() == size_t(c.w) * size_t(c.h) * (f.depth / 8));
            pixels += c.pixels.size();
        }
    for (const zt_ase_tag& t : f.tags) FUZZ_CHECK(t.from <= t.to && t.to < f.frames.size());
    const size_t canvas = size_t(f.width) * size_t(f.height);
    if (canvas > FUZZ_ROUNDTRIP_PIXELS || pixels > FUZZ_ROUNDTRIP_PIXELS) return 0;
    for (size_t k = 0; k < f.frames.size() && k < 4; k++) {
        std::vector<uint8_t> px;
        if (zt_ase_compose_indexed(f, k, px)) FUZZ_CHECK(px.size() == canvas);
        zt_ase_compose_rgba(f, k, px);
        FUZZ_CHECK(px.size() == canvas * 4);
    }
    if (tilemap) return 0;
    std::vector<uint8_t> out;
    FUZZ_CHECK(zt_ase_encode(f, out, err));
    zt_ase_file g;
    FUZZ_CHECK(zt_ase_decode(out.data(), out.size(), g, err));
    FUZZ_CHECK(g.width == f.width && g.height == f.height && g.depth == f.depth && g.frames.size() == f.frames.size());
    FUZZ_CHECK(g.layers.size() == f.layers.size() && g.tags.size() == f.tags.size());
    for (size_t t = 0; t < f.tags.size(); t++)
        FUZZ_CHECK(g.tags[t].name == f.tags[t].name && g.tags[t].text == f.tags[t].text);
    if (f.palette_entries >= 1) FUZZ_CHECK(!memcmp(g.palette, f.palette, size_t(f.palette_entries) * 4));
    for (size_t k = 0; k < f.frames.size(); k++) {
        const zt_ase_frame &a = f.frames[k], &b = g.frames[k];
        FUZZ_CHECK(a.duration == b.duration && a.cels.size() == b.cels.size());
        for (size_t i = 0; i < a.cels.size(); i++) {
            const zt_ase_cel &c = a.cels[i], &e = b.cels[i];
            FUZZ_CHECK(c.layer == e.layer && c.x == e.x && c.y == e.y && c.opacity == e.opacity);
            FUZZ_CHECK(c.linked_frame == e.linked_frame);
            if (c.linked_frame < 0) FUZZ_CHECK(c.w == e.w && c.h == e.h && c.pixels == e.pixels);
        }
    }
    return 0;
}
