// zeptool convert: pictures between the toolkit's formats and PNG.
#include <cstring>

#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztfiles.h"

int zt_convert(const zt_args& args) {
    zt_options o;
    if (zt_parse(args, {"palette"}, {}, o)) return 2;
    if (o.pos.size() != 2) return zt_usage("convert needs IN and OUT");
    const std::string &in = o.pos[0], &out = o.pos[1];
    if (!zt_picture_known(in)) return zt_usage("%s: unknown picture format (by its extension)", in.c_str());
    if (!zt_picture_known(out)) return zt_usage("%s: unknown picture format (by its extension)", out.c_str());

    uint8_t pal[WPAL_BYTES];
    if (o.has("palette") && zt_load_palette(o.value("palette"), pal)) return 1;
    zt_picture pic;
    if (zt_load_picture(in, pic)) return 1;
    if (!o.has("palette")) {
        if (pic.has_palette) memcpy(pal, pic.pal, sizeof pal);
        else zt_default_palette(pal);
    }
    return zt_save_picture(out, pic.b, pal);
}
