// Stand-ins for the tools and commands that later modules provide.  Each
// placeholder does nothing visible; the module that brings the real routine
// removes its stand-in here and the dispatcher calls the real one.
#pragma once
#include <cstdint>

// The colour boxes and the palette hover moved to the colour module; the
// editor screen and the main loop still reach them through this header.
#include "editor/sprcolor.h"

// Copying, cursor designer, animation, fonts, help, palette.
void placeholder_mouseshapemenu();
void placeholder_anifiles();
void placeholder_anspr();
void placeholder_onlinehelp();

// The animation sequence: sprite numbers (-1 ends it) and delays.
extern int16_t ans[81];
extern int16_t ad[81];
