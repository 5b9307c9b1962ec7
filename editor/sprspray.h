// The spray options dialog: the size of the square the dots land in and the
// pause after each dot.
#pragma once

// Modal: steps spraysize (2..64) and spraydelay (0..64) until OK.
void setspray();
