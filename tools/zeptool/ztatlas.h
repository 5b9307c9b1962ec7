// Sheet descriptions: the JSON beside a sprite sheet saying where each
// sprite is.  Three forms are written and read: the common atlas form with
// frames as an object keyed by name ("hash") or as a list ("array"), and the
// tool's own earlier form with a "sprites" list ("zep").
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class zt_atlas_form { hash, array, zep };

struct zt_atlas_frame {
    std::string name;     // the frame's key ("12", or "0", "1", ... for animations)
    int slot = -1;        // -1: the file gives none
    int32_t x = 0, y = 0, w = 0, h = 0;
    int64_t duration = -1;  // milliseconds; -1 when not given
    // A trimmed frame is the w x h part of a source_w x source_h sprite at
    // (trim_x, trim_y); untrimmed frames are the whole sprite.
    bool trimmed = false;
    int32_t trim_x = 0, trim_y = 0, source_w = 0, source_h = 0;
    // A rotated frame lies on the sheet turned a quarter clockwise: its
    // w x h pixels cover h columns and w rows from (x, y), and the sprite's
    // pixel (i, j) is the sheet's (x + h - 1 - j, y + i).
    bool rotated = false;
};

struct zt_atlas_tag {
    std::string name;
    int from = 0, to = 0;  // frame positions, both included
};

struct zt_atlas {
    std::string image;  // the sheet's file name
    int32_t width = 0, height = 0;
    std::vector<zt_atlas_frame> frames;
    std::vector<zt_atlas_tag> tags;
    // The grid, which the "zep" form records.
    int32_t columns = 0, padding = 0, margin = 0, cell_w = 0, cell_h = 0;
};

// The description as text in the given form.  The "zep" form carries no
// durations or tags; the others give each tag twice, as a frame tag and as
// a list of frame names in the top-level "animations" map.
std::string zt_atlas_write(const zt_atlas& atlas, zt_atlas_form form);

// Reads any of the three forms.  Frames come in file order (in the hash form,
// in the natural order of their names: "2" before "10"); a frame's slot
// is its "slot" field or else its name when that is a number 0-2000.
// False with the reason in err.
bool zt_atlas_read(const char* text, size_t size, zt_atlas& atlas, std::string& err);
