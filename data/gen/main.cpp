// zepgen: builds one of the editor's resource files from its text sources.
//   zepgen palette PALETTE OUT.pal
//   zepgen sprites ICONS PALETTE OUT.bin
//   zepgen font FONT OUT.wfn
//   zepgen title TITLE ICONS PALETTE OUT.pcx
//   zepgen help HELP ICONS OUT.hlp
//   zepgen icon ICONS PALETTE OUT.spr
#include <cstdio>
#include <string>

#include "data/gen/gen.h"

int main(int argc, char** argv) {
    std::string cmd = argc > 1 ? argv[1] : "";
    int ok = 0;
    if (cmd == "palette" && argc == 4)
        ok = gen_pal(argv[2], argv[3]);
    else if (cmd == "sprites" && argc == 5)
        ok = gen_sprites(argv[2], argv[3], argv[4]);
    else if (cmd == "font" && argc == 4)
        ok = gen_font(argv[2], argv[3]);
    else if (cmd == "title" && argc == 6)
        ok = gen_title(argv[2], argv[3], argv[4], argv[5]);
    else if (cmd == "help" && argc == 5)
        ok = gen_help(argv[2], argv[3], argv[4]);
    else if (cmd == "icon" && argc == 5)
        ok = gen_icon(argv[2], argv[3], argv[4]);
    else {
        fprintf(stderr,
                "usage: zepgen palette PALETTE OUT | sprites ICONS PALETTE OUT | font FONT OUT |\n"
                "              title TITLE ICONS PALETTE OUT | help HELP ICONS OUT | icon ICONS PALETTE OUT\n");
        return 2;
    }
    if (!ok) remove(argv[argc - 1]);
    return ok ? 0 : 1;
}
