// Video mode, retrace and the display palette.
#include "toolkit/device/video.h"

#include <cstring>

#include "toolkit/device/console.h"
#include "toolkit/device/pump.h"
#include "toolkit/wscreen.h"

ZEP_MODULE_ID("video");

uint8_t zep_display_palette[768];

static uint8_t presented_palette[768];
static const zep_display_substitution* substitutions = nullptr;
static int substitution_count = 0;
static bool high_contrast = false;

void zep_display_substitutions(const zep_display_substitution* table, int n) {
    substitutions = n > 0 ? table : nullptr;
    substitution_count = n > 0 ? n : 0;
}

void zep_display_high_contrast(bool on) { high_contrast = on; }

bool zep_display_is_high_contrast() { return high_contrast; }

const uint8_t* zep_presented_palette() {
    memcpy(presented_palette, zep_display_palette, sizeof presented_palette);
    if (high_contrast)
        for (int i = 0; i < substitution_count; i++) {
            const zep_display_substitution& s = substitutions[i];
            uint8_t* e = presented_palette + s.index * 3;
            if (!memcmp(e, s.held, 3)) memcpy(e, s.shown, 3);
        }
    return presented_palette;
}

// The palette the mode set loads: 16 basic colours, a grey ramp, then hue
// ramps; every program here replaces it, it only has to be reasonable.
static void default_palette(uint8_t* p) {
    static const uint8_t basic[16][3] = {
        {0, 0, 0}, {0, 0, 42}, {0, 42, 0}, {0, 42, 42}, {42, 0, 0}, {42, 0, 42}, {42, 21, 0}, {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    memcpy(p, basic, sizeof basic);
    for (int i = 0; i < 16; i++) p[48 + i * 3] = p[49 + i * 3] = p[50 + i * 3] = uint8_t(i * 63 / 15);
    for (int i = 32; i < 256; i++) {
        int hue = (i - 32) % 24, level = 63 - ((i - 32) / 24) * 6;
        int r = hue < 8 ? 8 - hue : (hue >= 16 ? hue - 16 : 0);
        int g = hue < 16 ? (hue < 8 ? hue : 16 - hue) : 0;
        int b = hue >= 8 ? (hue < 16 ? hue - 8 : 24 - hue) : 0;
        p[i * 3] = uint8_t(r * level / 8);
        p[i * 3 + 1] = uint8_t(g * level / 8);
        p[i * 3 + 2] = uint8_t(b * level / 8);
    }
}

void vga256() {
    memset(zep_screen, 0, sizeof zep_screen);
    default_palette(zep_display_palette);
    ZEP_SYS.mode = 0x13;
    ZEP_SYS.scrwidth = 320;
    ZEP_SYS.scrheight = 200;
    ZEP_SYS.curwidth = 320;
    ZEP_SYS.curheight = 200;
    abuf = zep_screen;
    if (const host_backend* h = zep_host()) h->set_mode(0x13);
}

void wsetmode(int16_t mode) {
    ZEP_SYS.mode = mode;
    if (mode == 3) console_clear();
    if (const host_backend* h = zep_host()) h->set_mode(mode);
    zep_present_if_changed();
}

uint8_t wgetmode() { return uint8_t(ZEP_SYS.mode); }

uint8_t vgadetected_code(uint8_t code) { return (code == 0x08 || code == 0x0C) ? 1 : 0; }

// A host with a display answers as a colour VGA.
uint8_t vgadetected() { return vgadetected_code(0x08); }

void wretrace() { zep_wait_tick(false); }
