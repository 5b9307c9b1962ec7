// Mirror, quarter turn and clear of the edit area; trim and shrink of the
// sprites kept in slots.
#pragma once
#include <cstdint>

// Mirror left to right, top to bottom, and a quarter turn anticlockwise of
// the whole 64x64 edit area, shown in the actual-size view and the grid.
void hflip();
void vflip();
void rotate();
// Clears the edit area to colour 0 and shows it.
void erasedata();
// Cuts away the empty rows at the bottom and the empty columns at the
// right of the slot's sprite, loads the result into the edit area and sets
// the displayed region to its size.  Empty or oversized slots are left.
void trimspr(int16_t slot);
// The same for the empty rows at the top and columns at the left.
void shrinkspr(int16_t slot);
// Asks whether the empty sprite of the slot goes; on yes the slot is emptied.
void trimdelete(int16_t slot);
