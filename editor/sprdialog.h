// The editor's shared dialog widgets: the OK/CANCEL question, the message
// box with its busy pointer, the normal pointer, the arrow and the gated
// beep.  The raised button and its hit test live in the toolkit
// (toolkit/wbutt.h) because the file selector draws with them too.
#pragma once
#include <cstdint>
#include <string>

#include "toolkit/device/video.h"
#include "toolkit/wbutt.h"

// The interface greys of entries 253 (light edge, and embossed text), 254
// (button face) and 255 (dark edge, and shadow text), as default.pal has
// them; with the colour lock off every palette the editor loads gets them.
constexpr uint8_t INTERFACE_GREYS[3][3] = {{60, 60, 60}, {45, 45, 45}, {30, 30, 30}};
// The interface's colours as the high-contrast display mode shows them:
// every text the interface writes then stands out from its background by a
// contrast ratio of at least 4.5 to 1 (the face is the one grey that far
// from both white and black).  Each is shown so only while its entry holds
// the interface's own colour (the greys, and default.pal's help index text
// in 252): a palette's other colours, and the steps of a fade, show as they are.
constexpr zep_display_substitution HIGH_CONTRAST_COLOURS[] = {
    {252, {63, 63, 40}, {63, 63, 56}},
    {253, {INTERFACE_GREYS[0][0], INTERFACE_GREYS[0][1], INTERFACE_GREYS[0][2]}, {63, 63, 63}},
    {254, {INTERFACE_GREYS[1][0], INTERFACE_GREYS[1][1], INTERFACE_GREYS[1][2]}, {29, 29, 29}},
    {255, {INTERFACE_GREYS[2][0], INTERFACE_GREYS[2][1], INTERFACE_GREYS[2][2]}, {0, 0, 0}},
};
// Sets entries 253-255 of pal to the interface greys.
void imposeinterfacegreys(uint8_t* pal);
// What a loaded palette gets while the colour lock is off (nothing while it
// is on): the interface greys, and with white (after a picture's palette)
// entry 1 = (63, 63, 63) too.  No other entry is ever imposed.
void imposeinterfacecolours(uint8_t* pal, bool white);

// The busy pointer of the message box: 16 screen-mask words, then 16
// cursor-mask words; hot spot (0, 0).
extern const uint16_t busycursor[32];

// Asks the question with OK and CANCEL buttons over the saved screen and
// waits for a click: 1 when it falls left of x 160 (OK), else 0.  Enter
// answers OK, Escape CANCEL.
int16_t yesno(const char* question);
// The same question over whatever the screen shows, from inside any loop:
// the screen saved under a dialog, the surface, the clip, the drawing and
// text colours, the pointer's bounds, shape and visibility are all as they
// were afterwards.  Waits for the buttons to be let go first, so a button
// held in a drag does not answer it.
int16_t yesno_over(const char* question);
// The keys waiting, taken: 13 for Enter, 27 for Escape, -1 when neither
// was among them (other keys are dropped, as dialogs take no text).
int dialogkey();
// Shows the text (up to three lines parted by newlines) in a small raised
// box centred on the screen and switches to the busy pointer; returns at once.  The caller restores the screen and
// the pointer (restoremouseshape).
void messagebox(const char* text);
// The system's reason for a failed save or load, in the words a message
// shows ("No such directory", "Permission denied", "Disk full").
std::string plainreason(const char* why, bool saving);
// Puts the toolkit's normal arrow back.
void restoremouseshape();
// Arrow from (x2, y2) to (x1, y1), head at (x1, y1), in the current colour.
// type: 0 up, 1 down, 2 left, 3 right (others: shaft only); size: the head
// is size + 1 lines deep (none when negative).
void varrow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t type, int16_t size);
// Starts a speaker tone unless sound is switched off in the setup.
void wsound(int16_t frequency);
