// The input poll that the toolkit's own dialog loops go through.  By
// default it pumps once and copies the live mouse record; the editor points
// it at its own event reader so that macro recording and replay also see
// the toolkit's loops.
#pragma once
#include <cstdint>

// Fills x, y and the button state for one poll.
typedef void (*zep_input_reader)(int16_t* x, int16_t* y, int16_t* buttons);

// Installs a reader; null puts the default back.
void zep_set_input_reader(zep_input_reader reader);
zep_input_reader zep_get_input_reader();

// One poll through the installed reader.
void zep_read_input(int16_t* x, int16_t* y, int16_t* buttons);

// The default reader: one pump, then the live mouse record.
void zep_default_input(int16_t* x, int16_t* y, int16_t* buttons);
