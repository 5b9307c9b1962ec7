// Animation lists: the sequencer's text files of 81 lines "SPRITE DELAY",
// slot 0 first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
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

// An animation as the exporters and importers pass it on: its name and its
// frames, each a slot shown for some milliseconds.
struct zt_list_frame {
    int slot;
    int64_t duration;
};
struct zt_list {
    std::string name;
    std::vector<zt_list_frame> frames;
    // The list's file as the editor saves it, when the list came from one:
    // an importer that finds the same frames again writes it back as it is,
    // slot 0 and the slots past the end included.
    std::string saved;
};

// A list as the editor saves it: its 81 slots, a line "SPRITE DELAY" each.
std::string zt_ani_save(const zt_ani& ani);

// An animation list as the editor saves one: 81 lines "SPRITE DELAY", slot
// 0 empty (-1 0), the frames from slot 1 on, -1 0 in the slots after them.
// At most 80 frames are written.
std::string zt_ani_text(const std::vector<std::pair<int, int>>& frames);
