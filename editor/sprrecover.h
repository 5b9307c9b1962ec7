// Keeping unsaved work: each running editor keeps a recovery copy of its
// own in the user's state directory, the set with the rest of the session
// (edit area, displayed region, current slot, animation sequence) in one
// file, held by a lock while the editor runs.  Written from the main loop
// within about five seconds after the session changes, before the shell
// starts, and at once on a termination signal, a close while the quit
// question shows, a lost display or an allocation failure.  A save, a load
// and a clean quit remove it; the next start offers the copies of editors
// no longer running, newest first.  When the copy cannot be written the
// editor says so, on standard error with the reason and in a message box
// while the window is up, and an exit that follows reports failure.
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
// This session's recovery copy ("" before its lock is held).
std::string recover_path();
// Says that work could not be kept: "zepsprite: <what>: <why>" on standard
// error and, while the window is up, a message box with box_text.
void recover_report(const char* what, const std::string& why, const char* box_text);
// At start-up: catches termination, takes the empty set as saved and says
// once when no recovery copy can be kept.
void recover_init();
// After a successful save or load: the set in memory is what is on disk.
void recover_mark_saved();
// True when the set (slots and palette) differs from what was last saved or loaded.
bool recover_set_unsaved();
// From the main loop: writes the recovery files once a change to the
// session has settled for a second, or has gone on for four.
void recover_tick();
// Once the editor screen is shown: asks "Recover unsaved sprites?" for each
// whole copy of an editor no longer running, newest first; yes takes it as
// this session (and stops asking), no deletes it.
void recover_offer();
// A clean quit: this session's copy and lock go.
void recover_clean_quit();
// Writes the recovery files now if there is unsaved work: 1 when written, 0
// when there was nothing to write, -1 when it failed (the reason in why).
int recover_write_now(std::string* why = nullptr);
