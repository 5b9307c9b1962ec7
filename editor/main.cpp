// Program entry: picks the host, opens it and runs the editor.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/sprmain.h"
#include "toolkit/device/console.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/formats/shown.h"
#include "toolkit/os/os.h"
#include "toolkit/wtext.h"

static void stop_host() { zep_host_stop(); }

static const char USAGE[] = "usage: zepsprite [--high-contrast]\n";

int main(int argc, char** argv) {
    const std::vector<std::string> args = os_program_start(argc, argv);
    // The one option: the high-contrast display mode.
    for (size_t i = 1; i < args.size(); i++) {
        if (args[i] == "--high-contrast") {
            zep_display_high_contrast(true);
        } else if (args[i] == "--help") {
            fputs(USAGE, stdout);
            return 0;
        } else {
            fprintf(stderr, "zepsprite: unknown option %s\n%s", zep_shown(args[i]).c_str(), USAGE);
            return 2;
        }
    }
#ifdef __EMSCRIPTEN__
    const host_backend* backend = host_web_backend();
#else
    const char* which = getenv("ZEP_HOST");
    const host_backend* backend =
        which && !strcmp(which, "headless") ? host_headless_backend() : host_sdl_backend();
#endif
    const char* why = "cannot open the display";
    if (!zep_host_start(backend, &why)) {
        fprintf(stderr, "zepsprite: %s (set DISPLAY, or ZEP_HOST=headless for scripted runs)\n", why);
        return 1;
    }
    atexit(stop_host);
    console_set_font(wfont8x8);
    // Through exit, so the status also reaches a host that ran main in
    // several pieces (the browser's).
    exit(sprmain());
}
