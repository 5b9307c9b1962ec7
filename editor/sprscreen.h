// The editor's state and its one screen: sprite slots, the previews, the
// tool grid, the slider and undo (the edit area is in sprdoc.h).
#pragma once
#include <cstdint>
#include "editor/sprdoc.h"
#include "toolkit/zep5.h"

constexpr int16_t SPR_SLOTS = 2001;     // slots 0-2000
constexpr int16_t SPR_LASTSLOT = 2000;

extern block sprites[SPR_SLOTS];  // the sprite set; null = empty slot
extern int32_t maxsprite;         // last slot the slot-wide commands use
extern int16_t snum;              // current slot
extern int16_t slide;             // x of the slider knob: snum / 20 + 200
extern int16_t oldslide;          // the knob's previous x while it moves

extern int16_t corner;            // 1 top-left, 2 bottom-right: the corner a view drag moves

extern uint8_t col, col2, drawc;  // left, right and current drawing colour
extern int16_t excol[8];          // extra colour boxes, entries 0-6 used
extern int16_t tool;              // current tool or command, 0-59
extern int16_t toolbank;          // 0 or 1
extern int16_t coloroff;          // colour lock as the editor uses it

extern block undo;                // snapshot of the edit area, or null
extern char* fname;               // name returned by the last file selection
extern char outint[8];            // text buffer of the number fields

// Sets every value above to what it is before start-up changes it.
void spr_reset_state();

// Redraws the three preview slots and the slot number.
void newsprite();
// Loads the interface images (slots 0-79 of "sprite2.bin") and its palette.
void getbuttons();
// Draws the tool grid, the mouse-colour area and the palette-editing button.
void makebuttons();
// Takes and restores the one-level undo snapshot of the edit area.
void getundo();
void putundo();

// Draws the complete editor screen on the current surface (start-up).
void drawscreen();
// Moves the slider knob to snum / 20 + 200.
void moveslider();
// Draws the knob at slide; clears it and draws it at x (cursor left alone).
void drawknob();
void moveknob(int16_t x);
// Writes the displayed region's width and height at (290,85) and (290,93).
void writesize();
// Draws the tool grid icons of the current bank.
void drawtoolicons();
// Frames the current tool's button in the given colour (253 on, 0 off).
void drawtoolframe(uint8_t colour);
// Frames the selected corner button.
void drawcornerframes();
// Frees every interface image and the undo snapshot.
void freebuttons();
