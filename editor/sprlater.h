// Stand-ins for the tools and commands that later modules provide.  Each
// placeholder does nothing visible; the module that brings the real routine
// removes its stand-in here and the dispatcher calls the real one.
#pragma once
#include <cstdint>

// The colour boxes and the palette hover moved to the colour module; the
// editor screen and the main loop still reach them through this header.
#include "editor/sprcolor.h"

// The animation sequence moved to the sequencer module; start-up still
// reaches it through this header.
#include "editor/sprani.h"
