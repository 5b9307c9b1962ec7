// zeptool palette: palette files from one form to another.
#include <cstdio>

#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztpalette.h"
#include "tools/zeptool/ztpng.h"
#include "toolkit/os/os.h"

int zt_palette_command(const zt_args& args) {
    zt_options o;
    if (zt_parse(args, {"format"}, {"square"}, o)) return 2;
    if (o.pos.size() != 2) return zt_usage("palette needs IN and OUT");
    const std::string &in = o.pos[0], &out = o.pos[1];
    const bool strip = !o.has("format") && zt_extension(out) == "png";
    if (o.has("square") && !strip) return zt_usage("--square goes with a .png palette strip");
    zt_pal_form form = zt_pal_form::raw;
    if (strip) {
    } else if (o.has("format")) {
        if (!zt_pal_form_named(o.value("format"), form))
            return zt_usage("--format takes raw, jasc, gpl, act, hex or txt");
    } else if (!zt_pal_form_for_path(out, form)) {
        return zt_usage("%s: no palette form for this extension; give --format", out.c_str());
    }
    std::vector<uint8_t> data;
    std::string err;
    if (!zt_readfile(in, data, err)) return zt_fail("cannot read %s: %s", in.c_str(), err.c_str());
    zt_palette pal;
    if (!zt_palette_decode(in, data, pal, err)) return err.empty() ? 1 : zt_fail("%s: %s", in.c_str(), err.c_str());
    if (strip) {
        // Pixel i is index i: 256x1, or 16x16 row by row.
        uint8_t pal6[WPAL_BYTES];
        const int changed = zt_palette_to6(pal, pal6);
        if (changed)
            zt_note("%s: %d of %d colours changed going from 8 to 6 bits a component", in.c_str(), changed, pal.entries);
        uint8_t px[256];
        for (int i = 0; i < 256; i++) px[i] = uint8_t(i);
        const bool square = o.has("square");
        std::vector<uint8_t> png;
        if (!zt_png_encode(px, square ? 16 : 256, square ? 16 : 1, pal6, 256, false, png, err))
            return zt_fail("%s: %s", out.c_str(), err.c_str());
        return zt_writefile(out, png) ? 0 : 1;
    }
    if (form == zt_pal_form::raw) {
        uint8_t pal6[WPAL_BYTES];
        const int changed = zt_palette_to6(pal, pal6);
        if (changed)
            zt_note("%s: %d of %d colours changed going from 8 to 6 bits a component", in.c_str(),
                    changed, pal.entries);
    }
    // Forms that carry a name get the output's file name without extension.
    size_t slash = out.find_last_of(OS_SEPARATORS);
    std::string name = slash == std::string::npos ? out : out.substr(slash + 1);
    if (name.find('.') != std::string::npos) name.resize(name.find_last_of('.'));
    return zt_writefile(out, zt_palette_encode(pal, form, name)) ? 0 : 1;
}
