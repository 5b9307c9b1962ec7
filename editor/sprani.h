// The animation sequencer: a list of up to 80 frames (sprite and delay)
// edited on a panel over the magnified grid, played while a button is held
// on "Animate", and kept in "ani" text files.
#pragma once
#include <cstdint>

constexpr int ANI_SLOTS = 81;          // sequence slots 0-80; the panel edits 1-80
constexpr int16_t ANI_LASTSLOT = 80;
constexpr int16_t ANI_MAXSPRITE = 2000;
constexpr int16_t ANI_MAXDELAY = 2000;
// One delay unit of the playback, in milliseconds.
constexpr uint32_t ANI_DELAY_MS = 10;

// Sprite shown in each slot (-1 ends the sequence) and its delay in units.
extern int16_t ans[ANI_SLOTS];
extern int16_t ad[ANI_SLOTS];

// The sequencer panel; returns when its exit icon is clicked.
void anspr();
// Loads or saves a sequence file, chosen in the file selector.
void anifiles(bool load);
// Draws sprite n into the preview area (35,60)-(98,109) through background.
void showanspr(int16_t n);

// Reads a sequence file: pairs of integers (decimal, octal, hex) fill the
// slots from 0 until the file or its numbers end.  Values are kept to
// -1..2000 (sprite) and 0..2000 (delay).  0 when the file cannot be opened,
// and then the sequence is unchanged; 1 otherwise.
int16_t aniload(const char* name);
// Writes the 81 lines "sprite delay"; 1 ok, 0 when the file cannot be
// written (an existing file is then left as it was).
int16_t anisave(const char* name);
// One playback step from slot *slot: the sprite to show, or -1 when the
// slot ends the sequence (nothing is shown and *slot goes back to 1).  After
// a shown slot, *slot moves on by one.
int16_t anistep(int16_t* slot);
