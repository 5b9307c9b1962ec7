// The text stamping tool: lines of text typed onto the picture page in the
// built-in set or a loaded font.
#pragma once
#include <cstdint>

#include "toolkit/wtext.h"

// The font text is typed in; null is the built-in 8x8 set.  Kept for the run.
extern wfont textfont;

// Most characters one line holds.
constexpr int TEXT_LINE_CHARS = 160;

// The text menu until Exit; returns with the pointer hidden.
void textoptions();
// Puts background on the screen and draws the menu over it.
void redraws();
// Types on the visible screen from (px, py) until Escape; Backspace puts the
// picture page back under the removed character.
void typein();
