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
// The backup name: everything after the first full stop becomes "SPB",
// or ".SPB" is appended when there is none.  Works on the last path part.
std::string backupname(const char* name);
// Writes the bytes to a temporary file beside the target, checks every
// write and the close, then renames it over the target.  1 on success; on
// failure the target is untouched and no temporary file is left.
int writefile_replace(const char* name, const uint8_t* data, size_t size);
