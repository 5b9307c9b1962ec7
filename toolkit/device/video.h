// Video mode, retrace and the display palette.
#pragma once
#include <cstdint>

// Display palette: 256 entries of red, green, blue, 6-bit each.
extern uint8_t zep_display_palette[768];

// The display mode.  The hosts are given the presented palette: the display
// palette, except that in the high-contrast mode each substitution shows its
// entry in the colour `shown` while the display palette holds `held` there.
// Only what is shown changes: the display palette (what wreadpalette reads,
// what fades step through) keeps what the program wrote.
struct zep_display_substitution {
    uint8_t index;
    uint8_t held[3];
    uint8_t shown[3];
};
// The program's substitutions (n 0: none); the table must outlive its use.
void zep_display_substitutions(const zep_display_substitution* table, int n);
// The high-contrast mode on or off (off at start).
void zep_display_high_contrast(bool on);
bool zep_display_is_high_contrast();
// The presented palette, brought up to date with the display palette; the
// address stays the same for the whole run.
const uint8_t* zep_presented_palette();

void vga256();
void wsetmode(int16_t mode);
uint8_t wgetmode();
uint8_t vgadetected();
// Display combination code the host reports (0x08 colour VGA); tests may set it.
uint8_t vgadetected_code(uint8_t code);  // 1 for 0x08 and 0x0C
void wretrace();
