// zeptool remap: a sprite set moved to another palette by nearest colour.
#include <cstring>

#include "toolkit/wpal.h"
#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztpalette.h"

int zt_remap(const zt_args& args) {
    zt_options o;
    if (zt_parse(args, {}, {}, o)) return 2;
    if (o.pos.size() != 3) return zt_usage("remap needs SET.spr, NEW.pal and OUT.spr");
    uint8_t target[WPAL_BYTES];
    if (zt_load_palette(o.pos[1], target)) return 1;
    zt_set set;
    if (zt_load_set(o.pos[0], set)) return 1;
    for (block b : set.slots)
        if (b) wremap(set.pal, b, target);
    memcpy(set.pal, target, sizeof target);
    return zt_save_set(o.pos[2], set);
}
