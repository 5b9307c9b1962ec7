// Raised buttons and their hit test.
#include "toolkit/wbutt.h"

#include "toolkit/device/mouse.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"

// Paints a button in layers, later ones over earlier, and tests the pointer against a rectangle;
// no state links the two.
ZEP_MODULE_ID("wbutt");

void wbutt(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const uint8_t kept = currentcolor;
    // Sorting keeps the outline's one-pixel offsets pointing outwards and the light edges at top
    // left.
    if (x1 > x2) {
        int16_t t = x1;
        x1 = x2;
        x2 = t;
    }
    if (y1 > y2) {
        int16_t t = y1;
        y1 = y2;
        y2 = t;
    }
    wsetcolor(0);
    wrectangle(int16_t(x1 - 1), int16_t(y1 - 1), int16_t(x2 + 1), int16_t(y2 + 1));
    wsetcolor(254);
    wbar(x1, y1, x2, y2);
    wsetcolor(255);
    wline(x2, y1, x2, y2);
    wline(x2, y2, x1, y2);
    wsetcolor(253);
    wline(x1, y1, x2, y1);
    wline(x1, y1, x1, y2);
    // Three corners go back to the face; the bottom-right one stays dark.
    wsetcolor(254);
    wputpixel(x1, y1);
    wputpixel(x1, y2);
    wputpixel(x2, y1);
    wsetcolor(kept);
}

// Corners are not sorted here, so reversed ones give 0; x1 = 8, x2 = 44 accepts m.x from 9 to 43.
int16_t hitbutton(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const mouse_rec m = mouse;
    return (x1 < m.x && m.x < x2 && y1 < m.y && m.y < y2) ? 1 : 0;
}
