// The editor's input event and the mouse macros: every input loop reads the
// pointer through readmouse, which can record each poll into a macro file
// and later feed the recorded polls back.
#pragma once
#include <cstdint>
#include <cstdio>

// The current input event: pointer position and button state of this poll
// (bit 0 left, bit 1 right, bit 2 middle).
extern int16_t px, py, pbut;

// 0 idle, 1 recording, 2 replaying.
extern int16_t macrostate;
// The open temporary macro file while recording (written) or replaying (read).
extern FILE* macrofile;
// Button state of the last record written.
extern int16_t lastb;
// How many times the next replay plays the macro, 1-2001.
extern int16_t macrorepeat;
// Chunk size for copying macro files.
extern int32_t buffersize;

// The temporary macro file, relative to the current directory.
constexpr const char* MACRO_TEMP_NAME = "sprmacro.tmp";
constexpr int MACRO_RECORD_BYTES = 6;
constexpr int16_t MACRO_REPEAT_MAX = 2001;

// One poll: fills px, py, pbut from the live mouse record, or from the next
// macro record while replaying; while recording, the poll is also written.
void readmouse();
// The polls made so far: tells two consecutive polls from two with others
// between them.
extern uint32_t readmouse_count;
// Appends one record (x, y, buttons) to macrofile; lastb = buttons.
void addmacrobuffer(int16_t x, int16_t y, int16_t buttons);

void macro_start();
void macro_stop();
void macro_replay();
void set_macro_repeat();
void macro_load();
void macro_save();

// Copies a file; 0 on success, 1 when a file cannot be opened, read or
// written.
int16_t copyfile(const char* source, const char* destination);

// Points the toolkit's input hook at readmouse (start-up).
void macro_install_input();
