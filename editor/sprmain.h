// Start-up, the main loop and shutdown.
#pragma once

// Runs the editor from start-up to shutdown; the program's exit status.
int sprmain();
void mainloop();
