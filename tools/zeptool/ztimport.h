// What the import command's readers share: the set being built, how a
// picture is brought to its palette and how a rectangle lands in a slot.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/zeptool/ztani.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztpng.h"

struct zt_import_state {
    zt_set set;
    bool have_palette = false;
    bool nearest = false;
    bool used[ZT_SLOTS] = {};
    // The size of the set file so far: every reader takes sets of up to
    // ZEP_MAX_FILE_BYTES, and a set is refused before it grows past that.
    uint64_t file_bytes = SPRITE_FILE_HEADER + 2 * uint64_t(ZT_SLOTS);
};

// Takes room in the set for a w x h sprite; false after a message when the
// sprite is larger than a set holds or the set would grow past what every
// reader takes.  what names the sprite in the message.
bool zt_import_room(zt_import_state& st, const std::string& from, const std::string& what, int64_t w, int64_t h);

// Takes the set's palette from the first picture unless one was given, and
// brings a picture drawn under another palette over by nearest colour.  A
// truecolour picture is mapped to the set's palette (the editor's when no
// picture or --palette has given one yet); colour 0 is kept for what is
// transparent in it.  0, or 1 after a message.
int zt_import_adopt(zt_import_state& st, const std::string& path, zt_png_image& img);
// Copies a w x h rectangle of the picture into slot n; 0, or 1 after a message.
int zt_import_place(zt_import_state& st, const std::string& from, const zt_png_image& img, int64_t n, int32_t x,
                    int32_t y, int32_t w, int32_t h);

// The readers of animated files: each frame into a slot, the animations as
// lists beside the set.  0, or 1 after a message.
struct zt_frames_options {
    int64_t first = 0;
    bool numbered = false;  // --first given: frames numbered from it
    bool crop = false;
    int64_t unit = 10;      // milliseconds a delay unit of the lists
    std::string set_path;   // the lists go beside it
};
// A frame of an animated file as a picture of the whole canvas in the set's
// palette, the slot it goes to and the rectangle of it that is the sprite
// (marked: a rectangle the file recorded, which --crop keeps).
struct zt_frame_part {
    zt_png_image img;
    int64_t slot = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool marked = false;
};
// Puts each frame's rectangle into its slot: frames over 64x64 refused, or
// with crop cut to the part of the canvas that has pixels (at most 64x64);
// a slot given again must get the same sprite.  0, or 1 after a message.
int zt_place_frames(zt_import_state& st, const std::string& path, std::vector<zt_frame_part>& parts, int32_t width,
                    int32_t height, bool crop);

int zt_import_ase(zt_import_state& st, const std::string& path, const std::vector<uint8_t>& data,
                  const zt_frames_options& o);
int zt_import_gif(zt_import_state& st, const std::string& path, const std::vector<uint8_t>& data,
                  const zt_frames_options& o);
// Writes each list as LIST.ani beside the set (names made unique), delays
// in units of o.unit; 0, or 1 after a message.
int zt_write_lists(const std::vector<zt_list>& lists, const zt_frames_options& o, const std::string& from);
