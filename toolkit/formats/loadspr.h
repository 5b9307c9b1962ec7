// Sprite files: one palette and a numbered set of sprites in one file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "toolkit/formats/bytes.h"
#include "toolkit/zep5.h"

// The editor's set holds slots 0 to this one.
constexpr int16_t SPRITE_LAST_SLOT = 2000;
// Version number the writers store; 0 to 3 mark files whose records begin at slot 1.
constexpr uint16_t SPRITE_FILE_VERSION = 4;
// Bytes before the first slot record: version, signature, palette, last slot.
constexpr size_t SPRITE_FILE_HEADER = 785;

// Reads slots start..end of the file (or library member) into sprites and its
// palette into palette.  0 when the file was opened (also when it is not a
// sprite file: then nothing is touched), -1 when it cannot be opened.
int16_t wloadsprites(uint8_t* palette, const char* name, block* sprites, int16_t start, int16_t end);
// Writes the palette and slots start..end; 0, or -1 when the file cannot be
// created or written.
int16_t wsavesprites(const uint8_t* palette, const char* name, block* sprites, int16_t start, int16_t end);
// Releases every block of slots start..end and empties those slots.
void wfreesprites(block* sprites, int16_t start, int16_t end);

// The editor's writer for its whole set (slots 0..SPRITE_LAST_SLOT of set).
// With backup set and the file already there, the old file is first copied to
// its backup name.  The new file is written beside the old one and renamed
// over it only once every byte is on disk, so a failed save leaves the old
// file as it was.  0, or -1 on failure.
int16_t savesprites(const uint8_t* palette, const char* name, block* set, int16_t backup);
// Backup name of a sprite file: what follows the first full stop of the file
// name is replaced by "SPB", or ".SPB" is appended when there is none.  Only
// the last path component is looked at.
std::string sprbackupname(const char* name);

// In-memory forms of the reader and the writer.  sprites_decode returns 0 as
// wloadsprites does for an opened file.  sprites_encode writes the header with
// the given last slot, empty records for slots 0..start-1 and the records of
// slots start..last.
int16_t sprites_decode(const uint8_t* data, size_t size, uint8_t* palette, block* sprites, int16_t start,
                       int16_t end);
void sprites_encode(byte_writer& out, const uint8_t* palette, block* sprites, int16_t start, int16_t last);
