// The mouse record and the mouse operations.
#pragma once
#include <cstdint>

struct mouse_rec {
    int16_t but;  // bit 0 left, bit 1 right, bit 2 middle; 0 = none down
    int16_t x;    // 0-319
    int16_t y;    // 0-199
};
extern mouse_rec mouse;
extern uint16_t zepnormalcursor[32];

int16_t minit();
void mdeinit();
void mon();
void moff();
void noclick();
void msetxy(int16_t x, int16_t y);
void msetbounds(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// The bounds msetbounds set last (the whole screen after a reset).
void mgetbounds(int16_t* x1, int16_t* y1, int16_t* x2, int16_t* y2);
void mouseshape(int16_t hotx, int16_t hoty, const uint16_t* shape);
void msetspeed(int16_t horizontal, int16_t vertical);
void msetthreshhold(int16_t threshold);
void msetintr();
// The smallest width and height, in screen pixels, the host wants the area
// a click must hit to have (a finger on a touch screen); 0 for none, at
// most 64.
int16_t zep_min_hit();
// Event handler: called once per pointer or button event, coordinates in
// screen pixels; replaces the three fields together.  A change of a button
// is latched: every event after it (moves too) waits until a read has seen
// the change, and then the waiting events follow one per read, so a tap
// whose press and release arrive together is still seen as a press, a
// double click as two, and a press where it happened.  A release also waits
// for the read of the pointer's last move, so a quick drag is read at its
// end with the button still down before its release.
void mouseevent(int16_t buttons, int16_t x, int16_t y);

// Reads the live record.  Every place that acts on the buttons reads them
// through here (or noclick, or the input hook): the read is what lets a
// latched release follow.
mouse_rec mouse_read();
// Applies the next event that waited for a read (the pump, before it
// waits); true when it applied one, which the program has then still to read.
bool mouse_release_held();
// Whether events still wait for a read: the pump then waits at most a tick.
bool mouse_holding();

// Pointer event from the host, clamped to the bounds (used by the pump).
void mouse_host_event(int32_t buttons, int32_t x, int32_t y);

// Pointer state read by the pump when presenting (and by tests).
int mouse_visibility();             // 0 shown, negative hidden
const uint16_t* mouse_current_shape();  // 32 words
int16_t mouse_hotx();
int16_t mouse_hoty();
