// Commands on the slot set: delete, insert, delete all, shrink and trim,
// the bank switch, quit, the shell and the free-memory display.
#pragma once
#include <cstdint>

// Frees the current slot and moves the slots above it down by one.
void delete_slot();
// Moves the current slot and those above it up by one, leaving it empty;
// nothing happens when the last slot is occupied.
void insert_slot();
void cmd_deleteall();
void cmd_quit();
void cmd_switchbank();
void cmd_shrink();
void cmd_trim();
void cmd_trimall();
void cmd_shell();
void cmd_freememory();
// Shows a message box for 2000 ms over the saved screen, then puts the
// screen and the normal pointer back.
void timedmessage(const char* text);
