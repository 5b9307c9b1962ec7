// Palette files of other programs, read and written with 8-bit components:
// the editor's raw 6-bit .pal, JASC-PAL text, .gpl text (RGB or RGBA),
// .act colour tables (768 or 772 bytes), .hex lists of RRGGBB and .txt lists
// of AARRGGBB, and the palette of any picture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class zt_pal_form { raw, jasc, gpl, act, hex, txt, picture };

struct zt_palette {
    uint8_t rgb[768] = {};  // 8-bit components; entries past `entries` are black
    int entries = 0;        // 1-256
    zt_pal_form form = zt_pal_form::raw;
};

// The form's name as the --format option and messages spell it.
const char* zt_pal_form_name(zt_pal_form form);
// The form a name or a file name's extension gives; false for none.
bool zt_pal_form_named(const std::string& name, zt_pal_form& form);
bool zt_pal_form_for_path(const std::string& path, zt_pal_form& form);

// Reads palette bytes.  Text forms are known by their first line, PNG and
// pictures by their signatures or extension; a 768-byte .pal is the raw
// 6-bit form and .act (or 772 bytes) a colour table.  False with a reason.
bool zt_palette_decode(const std::string& path, const std::vector<uint8_t>& data, zt_palette& pal, std::string& err);
// The palette as a file of the given form; name goes into forms that carry
// one.  The raw form is written through the 8 to 6 bit rule.
std::vector<uint8_t> zt_palette_encode(const zt_palette& pal, zt_pal_form form, const std::string& name);

// 6-bit components of the palette by the tool's one rule (v >> 2); returns
// how many entries change by it, that is do not come back the same through
// c << 2 | c >> 4.
int zt_palette_to6(const zt_palette& pal, uint8_t* pal6);
void zt_palette_from6(const uint8_t* pal6, zt_palette& pal);

// Reads a palette file of any form into 6-bit components, saying on
// standard error how many entries the 8 to 6 bit step changed; 0, or 1
// after a message.
int zt_load_palette(const std::string& path, uint8_t* pal6);
