// Video mode, retrace and the display palette.
#pragma once
#include <cstdint>

// Display palette: 256 entries of red, green, blue, 6-bit each.
extern uint8_t zep_display_palette[768];

void vga256();
void wsetmode(int16_t mode);
uint8_t wgetmode();
uint8_t vgadetected();
// Display combination code the host reports (0x08 colour VGA); tests may set it.
uint8_t vgadetected_code(uint8_t code);  // 1 for 0x08 and 0x0C
void wretrace();
