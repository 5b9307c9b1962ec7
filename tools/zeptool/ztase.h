// .aseprite (.ase) files in memory: the header, the frames and the chunks
// the tool uses (layers, cels, palettes, tags, user data); other chunks are
// passed over.  Reading is bounded: every size is checked against the bytes
// there are, and the pixels held at once are capped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t ZT_ASE_MAGIC = 0xA5E0;
constexpr uint16_t ZT_ASE_FRAME_MAGIC = 0xF1FA;

// Layer flags and types.
constexpr uint16_t ZT_ASE_VISIBLE = 1, ZT_ASE_EDITABLE = 2, ZT_ASE_BACKGROUND = 8;
constexpr uint16_t ZT_ASE_NORMAL_LAYER = 0, ZT_ASE_GROUP = 1, ZT_ASE_TILEMAP = 2;

struct zt_ase_layer {
    uint16_t flags = ZT_ASE_VISIBLE | ZT_ASE_EDITABLE;
    uint16_t type = ZT_ASE_NORMAL_LAYER;
    uint16_t child_level = 0;
    uint16_t blend = 0;  // 0 is normal
    uint8_t opacity = 255;
    std::string name;
};

struct zt_ase_cel {
    uint16_t layer = 0;
    int16_t x = 0, y = 0;
    uint8_t opacity = 255;
    int linked_frame = -1;  // a linked cel shows the cel of this frame on its layer
    bool tilemap = false;   // a tilemap cel, whose tiles are not read
    int32_t w = 0, h = 0;
    std::vector<uint8_t> pixels;  // w x h pixels of depth / 8 bytes
    std::string text;             // the user data text that follows the cel
};

struct zt_ase_frame {
    uint16_t duration = 100;  // milliseconds
    std::vector<zt_ase_cel> cels;
};

struct zt_ase_tag {
    uint16_t from = 0, to = 0;
    uint8_t direction = 0;  // 0 forward, 1 reverse, 2 ping-pong, 3 ping-pong reversed
    std::string name;
    std::string text;  // the tag's user data text
};

struct zt_ase_file {
    int32_t width = 0, height = 0;
    uint16_t depth = 8;  // bits a pixel: 8 indexed, 16 grey and alpha, 32 RGBA
    uint32_t flags = 1;  // 1: layer opacity is valid
    uint8_t transparent = 0;  // the indexed sprite's transparent index
    uint8_t palette[256 * 4] = {};  // RGBA, 8 bits a component
    int palette_entries = 0;
    std::vector<zt_ase_layer> layers;
    std::vector<zt_ase_frame> frames;
    std::vector<zt_ase_tag> tags;
};

// True when the bytes start like an .aseprite file.
bool zt_ase_signature(const uint8_t* data, size_t size);
// Reads a file; false with the reason in err.
bool zt_ase_decode(const uint8_t* data, size_t size, zt_ase_file& file, std::string& err);
// Writes a file: the palette, layers and tags in the first frame (the tags
// followed by their user data when one has text), each cel compressed (or
// linked) and followed by its user data when it has text.
bool zt_ase_encode(const zt_ase_file& file, std::vector<uint8_t>& out, std::string& err);

// The cel a frame shows on a layer, linked cels followed; null for none.
const zt_ase_cel* zt_ase_cel_at(const zt_ase_file& file, size_t frame, uint16_t layer);
// Whether a layer is shown: it and every group holding it visible, and not
// a group itself.
std::vector<bool> zt_ase_shown_layers(const zt_ase_file& file);

// A frame as the file shows it, its shown layers flattened in order over a
// transparent canvas.  In indices, when the file is indexed and every shown
// layer and cel is opaque and of normal blending (false otherwise): each
// pixel is that of the topmost cel not holding the transparent index (a
// background layer's pixels all count), 0 where none is.  In RGBA, always:
// layers composed by their alpha, the cel's and the layer's opacity.
bool zt_ase_compose_indexed(const zt_ase_file& file, size_t frame, std::vector<uint8_t>& out);
void zt_ase_compose_rgba(const zt_ase_file& file, size_t frame, std::vector<uint8_t>& out);
