// The mouse macros: the input layer (sprinput) records each poll into a
// macro file and later feeds the recorded polls back.
#pragma once
#include <cstdint>
#include <cstdio>

#include "editor/sprinput.h"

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

// While recording, writes the poll (x, y, buttons) when a button is down
// or the buttons changed since the last record.
void macro_record(int16_t x, int16_t y, int16_t buttons);
// While replaying: the event of this poll from the next record, true; or
// false when the replay has just ended (a key was pressed, or the last
// repetition is over) and the poll is the live mouse's.
bool macro_replayed(int16_t* x, int16_t* y, int16_t* buttons);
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
