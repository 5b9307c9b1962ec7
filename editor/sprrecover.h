// Keeping unsaved work: a recovery sprite file in the user's state
// directory with the rest of the session (edit area, displayed region,
// current slot, animation sequence) in a file beside it.  Written from the
// main loop within about five seconds after the session changes, and at
// once on a termination signal, a close while the quit question shows or a
// lost display.  A clean quit deletes both; the next start offers them.
#pragma once
#include <string>

// Where the recovery file lives: $XDG_STATE_HOME/zepsprite/recovery.spr,
// else ~/.local/state/zepsprite/recovery.spr.
std::string recover_path();
// At start-up: catches termination and takes the empty set as saved.
void recover_init();
// The session file beside it.
std::string recover_session_path();
// After a successful save or load: the set in memory is what is on disk.
void recover_mark_saved();
// True when the set (slots and palette) differs from what was last saved or loaded.
bool recover_set_unsaved();
// From the main loop: writes the recovery files once a change to the
// session has settled for a second, or has gone on for four.
void recover_tick();
// Once the editor screen is shown: asks "Recover unsaved sprites?" when a
// recovery file exists; yes loads it, no deletes it.
void recover_offer();
// A clean quit: the recovery file goes.
void recover_clean_quit();
// Writes the recovery file now if there is unsaved work; 1 when written.
int recover_write_now();
