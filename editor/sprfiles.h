// Loading and saving sprite files and the sprite-to-font command.
#pragma once
#include <cstdint>
#include <string>

void cmd_loadsprites();
void cmd_savesprites();
void cmd_makefont();

// Writes slots 0-2000 of the sprite set with the palette to the file.  The
// previous file is replaced only once the new one is completely written;
// with backups on, it is first kept under its backup name.  0 on success,
// -1 when nothing was replaced (the old file and the backup are unchanged).
int16_t savesprites(const uint8_t* pal, const char* name);
// The set in hand (slots and palette) as a sprite file at set and the
// animation sequence at seq, for the host's converters; no backup, no
// change to what counts as saved.  0 when both were written, 1 otherwise.
int write_work_for_host(const char* set, const char* seq);
