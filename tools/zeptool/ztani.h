// Animation lists: the sequencer's text files of 81 lines "SPRITE DELAY",
// slot 0 first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int ZT_ANI_SLOTS = 81;
// Sprite numbers are kept to -1..2000 and delays to 0..2000.
constexpr long ZT_ANI_MAX = 2000;

struct zt_ani {
    int16_t sprite[ZT_ANI_SLOTS];  // -1 ends the sequence
    int16_t delay[ZT_ANI_SLOTS];   // in delay units
    int lines;                     // complete lines read
};

// Reads an animation list.  Slots start as the editor starts them (sprite
// -1, delay 0); each complete pair of numbers (decimal, octal with a leading
// 0, hexadecimal with 0x) fills the next slot, and reading stops at the
// first thing that is not one.  This is how the editor's sequencer loads.
void zt_ani_read(const uint8_t* data, size_t size, zt_ani& ani);

// The frames a playback shows, in order: slot 0 when it holds a sprite, then
// slots 1, 2, ... up to the first that holds -1 (or slot 80).
std::vector<int> zt_ani_frames(const zt_ani& ani);
