// The editor's input event.  Every input loop of the editor reads the
// pointer through readmouse, so that a macro can record every poll and
// later play the polls back through the same loops.
#pragma once
#include <cstdint>

// The current input event: pointer position and button state of this poll
// (bit 0 left, bit 1 right, bit 2 middle).
extern int16_t px, py, pbut;

// One poll: fills px, py, pbut from the live mouse record, or from the next
// macro record while replaying; while recording, the poll is also written.
//
// A window close waiting for its answer is answered first, by close_answer
// (the quit question where the program is), whatever loop polls: a drag, a
// dialog, a sub-screen, the file selector.
void readmouse();
extern void (*close_answer)();
// The main loop's own poll: the main loop answers a close itself.
void readmouse_main();
// The polls made so far: tells two consecutive polls from two with others
// between them.
extern uint32_t readmouse_count;

// Points the toolkit's input hook at readmouse (start-up), so that the
// toolkit's own loops (the file selector, text entry) poll through it too.
void input_install();
