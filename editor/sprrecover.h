// Keeping unsaved work: a recovery sprite file in the user's state
// directory, written from the main loop at most once a minute while the set
// differs from what was last saved or loaded, and at once on a termination
// signal or a repeated window close.  A clean quit deletes it; the next
// start offers to load it.
#pragma once
#include <string>

// Where the recovery file lives: $XDG_STATE_HOME/zepsprite/recovery.spr,
// else ~/.local/state/zepsprite/recovery.spr.
std::string recover_path();
// At start-up: catches termination and takes the empty set as saved.
void recover_init();
// After a successful save or load: the set in memory is what is on disk.
void recover_mark_saved();
// From the main loop: writes the recovery file when a minute has passed and
// the set has changed since the last save, load or recovery write.
void recover_tick();
// Once the editor screen is shown: asks "Recover unsaved sprites?" when a
// recovery file exists; yes loads it, no deletes it.
void recover_offer();
// A clean quit: the recovery file goes.
void recover_clean_quit();
// Writes the recovery file now if there is unsaved work; 1 when written.
int recover_write_now();
