// Start-up check and report, the configuration file and the setup screen.
#pragma once
#include <cstdint>

// 0 off, any other value on.
extern int16_t set_colorlock;
extern int16_t set_sound;
extern int16_t set_backup;

// Text-mode checks and report; returns only when the editor may start.
void startup_detect();
// 1 when the configuration file can be opened for reading.
int16_t find_config();
void load_config();
// The colour lock as the editor uses it (coloroff) becomes lock; the
// high-contrast display mode shows the interface's colours only while the
// lock is off.
void use_colour_lock(int16_t lock);
// Writes the three values; 1 on success, 0 when the file could not be written.
int16_t save_config();
void draw_setup();
void check_config();
// The setup command: saves the editor screen, runs the setup screen, restores it.
void do_setup();
// Where the configuration file lives: the start-up directory.
const char* config_path();
