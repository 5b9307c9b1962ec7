// The history of the document: every change to the edit area and its
// displayed region, to the slots and to the palette, step by step, with
// undo and redo.  A step is whatever changed between two checkpoints; the
// main loop takes one when the buttons are up after the dispatcher acted,
// so a stroke (press to release), a command or a dialog's OK is one step.
// Only what a step changed is kept: the area's changed rectangle, the
// palette's changed entries, the slots that changed (a slot's bytes are
// shared with the slot set's copy and with other steps where equal).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int HIST_STEPS = 1024;  // the oldest step goes beyond this

// Forgets every step; the current state is where the history starts.
void hist_reset();
// Something may have changed since the last checkpoint (the dispatcher ran).
void hist_mark();
// Keeps what changed since the last checkpoint as one step (nothing when
// nothing changed or nothing was marked); a new step drops the redo steps.
void hist_checkpoint();
// Takes back the last step / does the last step taken back again, and shows
// the result.  False when there is none.
bool hist_undo();
bool hist_redo();

// How many steps can be taken back and done again.
int hist_undo_count();
int hist_redo_count();
// How many steps have been kept since the start (never less).
uint64_t hist_steps_kept();
// Memory the steps hold (not counting the copy of the current state the
// checkpoints compare against), and that copy.
size_t hist_bytes();
size_t hist_state_bytes();
