// The copy sprites dialog: a run of consecutive slots copied to another
// place in the slot set.
#pragma once
#include <cstdint>

// Source run copyfrom-copyend and the first destination slot; kept from one
// use of the dialog to the next.
extern int16_t copyfrom, copyend, copyto;

// The dialog; draws over the visible screen and returns with the cursor
// hidden, the caller restoring the screen.
void copysprites();
// Copies the source run to the destination unless the two overlap; 1 when
// copied, 0 when refused with the low beep.
int16_t docopy();
