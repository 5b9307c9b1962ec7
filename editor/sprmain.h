// Start-up, the main loop, shutdown and the title screen.
#pragma once
#include <cstdint>
#include "toolkit/wpal.h"
#include "toolkit/zep5.h"

// Holds the start-up directory whole, however long it is.
constexpr int ORIGPATH_SIZE = 4096;
extern char origpath[ORIGPATH_SIZE];  // the current directory when the program started
extern unsigned origdisk;             // the current drive when the program started
extern block background;              // 320x200 screen save area
extern block clipboard;               // 320x200 picture page
constexpr int SPRTOOLS_SLOTS = 90;
extern block sprtools[SPRTOOLS_SLOTS];  // interface images, slots 0-79 loaded
extern int16_t dissolve[WDISSOLVE_VALUES];
extern uint8_t palette[WPAL_BYTES];   // the editor palette

// Runs the editor from start-up to shutdown; the program's exit status.
int sprmain();
// The event loop; returns when tool is 28.
void mainloop();
// Loads "default.pal" into palette and shows it.
void changepalette256();
// Shows the title picture and returns with the screen, palette and directory restored.
void titlescreen();
