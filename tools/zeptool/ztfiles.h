// zeptool's file handling: whole files in and out, palettes, sprite sets and
// pictures of every format the tool knows, PNG included.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/formats/loadspr.h"
#include "toolkit/wpal.h"
#include "toolkit/zep5.h"

constexpr int ZT_SLOTS = SPRITE_LAST_SLOT + 1;

// Reads a whole regular file.  On failure err holds the reason.
bool zt_readfile(const std::string& path, std::vector<uint8_t>& data, std::string& err);
// Writes a whole file through the toolkit's atomic save; 1, or 0 after a
// message on standard error.
int zt_writefile(const std::string& path, const std::vector<uint8_t>& data);
// The file name of a path without its directory and extension: "a/b.png" -> "b".
std::string zt_stem(const std::string& path);
// The extension of a path, lower case, without the full stop ("" for none).
std::string zt_extension(const std::string& path);
// The path with its extension replaced (or added): ("a/b.png", "json") -> "a/b.json".
std::string zt_with_extension(const std::string& path, const char* ext);

// The editor's palette, for pictures that carry none.
void zt_default_palette(uint8_t* pal);

// 6-bit components to 8 bits and back: c << 2 | c >> 4 spreads 0..63 over
// 0..255 (63 -> 255), and c >> 2 undoes it exactly.
inline uint8_t zt_to8(uint8_t c) { return uint8_t((c > 63 ? 63 : c) << 2 | (c > 63 ? 63 : c) >> 4); }
inline uint8_t zt_to6(uint8_t c) { return uint8_t(c >> 2); }

// A sprite set: the palette and slots 0-2000.  Owns its blocks.
struct zt_set {
    uint8_t pal[WPAL_BYTES] = {};
    block slots[ZT_SLOTS] = {};
    uint16_t version = SPRITE_FILE_VERSION;
    zt_set() = default;
    zt_set(const zt_set&) = delete;
    zt_set& operator=(const zt_set&) = delete;
    ~zt_set();
};
// 1 when the bytes start like a sprite file.
bool zt_is_sprite_file(const std::vector<uint8_t>& data);
// 0, or 1 after a message.
int zt_load_set(const std::string& path, zt_set& set);
// Writes the set as the editor does; 0, or 1 after a message.
int zt_save_set(const std::string& path, zt_set& set);

// A picture: a block and, when its format has one, a palette.
struct zt_picture {
    block b = nullptr;
    uint8_t pal[WPAL_BYTES] = {};
    bool has_palette = false;
    int palette_entries = 0;  // entries the file holds (PNG may hold fewer than 256)
    std::string format;       // upper-case format name
    // A truecolour PNG: its RGBA pixels; b is then of its size, all 0.
    bool truecolour = false;
    std::vector<uint8_t> rgba;
    zt_picture() = default;
    zt_picture(const zt_picture&) = delete;
    zt_picture& operator=(const zt_picture&) = delete;
    ~zt_picture();
};
// 1 when the tool reads and writes pictures with this file name's extension.
bool zt_picture_known(const std::string& path);
// The picture format the bytes are by their signature ("png", "gif",
// "aseprite", "bmp", "lbm", "cel", "pcx"), or "" when they carry none (BLK
// and PAK files have none).
std::string zt_picture_sniff(const uint8_t* data, size_t size);
// The format to read a file as: what its content says, else what its
// extension says ("" when neither knows).  An extension of another known
// format is warned about on standard error.
std::string zt_picture_format_of(const std::string& path, const uint8_t* data, size_t size);
// Loads a picture of any format the tool reads, known by its content (the
// extension only for BLK and PAK); 0, or 1 after a message.
int zt_load_picture(const std::string& path, zt_picture& pic);
// Decodes a file's bytes as a picture of the format with extension ext.
int zt_decode_picture(const std::string& path, const std::string& ext, const std::vector<uint8_t>& data,
                      zt_picture& pic);
int zt_decode_picture(const std::string& path, const std::string& ext, const uint8_t* data, size_t size,
                      zt_picture& pic);
// Writes a block with a 6-bit palette in the format of the extension; 0, or
// 1 after a message.
int zt_save_picture(const std::string& path, block b, const uint8_t* pal);
// The bytes zt_save_picture would write; 0, or 1 after a message.
int zt_encode_picture(const std::string& path, block b, const uint8_t* pal, std::vector<uint8_t>& out);

// The members of a data library, name and size, walked as the toolkit's
// reader walks them; false when the bytes do not hold a library (a name
// that is not 1-12 printable characters, a member reaching past the end).
// locked tells whether it has a password.
bool zt_library_members(const std::vector<uint8_t>& data, std::vector<std::pair<std::string, uint32_t>>& members,
                        bool& locked);

// Width, height and pixels of a block.
inline int32_t zt_width(block b) { return int32_t(b[0] | (b[1] << 8)); }
inline int32_t zt_height(block b) { return int32_t(b[2] | (b[3] << 8)); }
inline uint8_t* zt_pixels(block b) { return b + 4; }
// A new block of the given size, all colour 0; null when out of memory.
block zt_newblock(int32_t w, int32_t h);
