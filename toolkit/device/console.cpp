// The 80x25 text console of text mode 3.  Everything printed in text mode
// also goes to standard output, so it still reaches a terminal after the
// window is gone.
#include "toolkit/device/console.h"

#include <cstring>

#include "toolkit/zep5.h"

ZEP_MODULE_ID("console");

static char cells[25][81];
static int crow = 0, ccol = 0;
static uint32_t version = 1;
static const uint8_t (*font)[8] = nullptr;
static uint8_t image[640 * 400];
static uint32_t image_version = 0;
static uint8_t console_palette[768];

void console_clear() {
    memset(cells, 0, sizeof cells);
    crow = ccol = 0;
    version++;
}

static void newline() {
    ccol = 0;
    if (++crow == 25) {
        memmove(cells[0], cells[1], sizeof cells[0] * 24);
        memset(cells[24], 0, sizeof cells[24]);
        crow = 24;
    }
}

void console_write(const char* s) {
    for (; *s; s++) {
        unsigned char c = static_cast<unsigned char>(*s);
        if (c == '\n') {
            newline();
        } else if (c == '\r') {
            ccol = 0;
        } else if (c == '\t') {
            do {
                if (ccol < 80) cells[crow][ccol++] = ' ';
            } while (ccol % 8 && ccol < 80);
        } else {
            if (ccol == 80) newline();
            cells[crow][ccol++] = char(c);
        }
    }
    version++;
}

void console_set_font(const uint8_t (*glyphs)[8]) {
    font = glyphs;
    version++;
}

uint32_t console_version() { return version; }

const char* console_line(int row) { return (row >= 0 && row < 25) ? cells[row] : ""; }

const uint8_t* console_image(const uint8_t** palette) {
    if (image_version != version) {
        memset(image, 0, sizeof image);
        for (int r = 0; r < 25; r++)
            for (int c = 0; c < 80; c++) {
                unsigned char ch = static_cast<unsigned char>(cells[r][c]);
                if (!ch || ch == ' ') continue;
                for (int gy = 0; gy < 16; gy++) {
                    uint8_t bits = font && ch < 128 ? font[ch][gy / 2] : (gy > 1 && gy < 14 ? 0x7E : 0);
                    uint8_t* d = image + (r * 16 + gy) * 640 + c * 8;
                    for (int gx = 0; gx < 8; gx++)
                        if (bits & (0x80 >> gx)) d[gx] = 7;
                }
            }
        image_version = version;
        memset(console_palette, 0, sizeof console_palette);
        console_palette[21] = console_palette[22] = console_palette[23] = 42;
    }
    if (palette) *palette = console_palette;
    return image;
}
