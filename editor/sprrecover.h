// Keeping unsaved work: a recovery sprite file in the user's state
// directory with the rest of the session (edit area, displayed region,
// current slot, animation sequence) in a file beside it.  Written from the
// main loop within about five seconds after the session changes, and at
// once on a termination signal, a close while the quit question shows or a
// lost display.  A clean quit deletes both; the next start offers them.
// When they cannot be written the editor says so, on standard error with
// the reason and in a message box while the window is up, and an exit that
// follows reports failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The directory of the recovery files: $XDG_STATE_HOME/zepsprite, else
// ~/.local/state/zepsprite, made with mode 0700 (parents too) when missing.
// "" with the reason in why when neither variable gives a place or the
// directory is not a real directory of the user's, writable by no one else.
// With create false a missing directory is not made, only named.
std::string recovery_dir(std::string& why, bool create = true);
// Where the recovery file lives: recovery_dir() + "/recovery.spr" ("" when
// there is no directory).
std::string recover_path();
// Writes bytes as the recovery file name ("recovery.spr", ...) in the
// directory: created under a fresh temporary name with O_CREAT | O_EXCL |
// O_NOFOLLOW, flushed, then renamed over name, so nothing is ever written
// through a link.  "" when done, else the reason.
std::string write_recovery_file(const char* name, const void* data, size_t size);
// Reads the recovery file name, if a regular file of the user's is there;
// false when there is none or it cannot be read.
bool read_recovery_file(const char* name, std::string& data);
// Says that work could not be kept: "zepsprite: <what>: <why>" on standard
// error and, while the window is up, a message box with box_text.
void recover_report(const char* what, const std::string& why, const char* box_text);
// At start-up: catches termination, takes the empty set as saved and says
// once when no recovery copy can be kept.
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
// Writes the recovery files now if there is unsaved work: 1 when written, 0
// when there was nothing to write, -1 when it failed (the reason in why).
int recover_write_now(std::string* why = nullptr);
