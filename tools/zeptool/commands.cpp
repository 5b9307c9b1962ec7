// The command table, the usage texts and the shared argument helpers.
#include "tools/zeptool/commands.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/formats/shown.h"

static const char convert_usage[] =
    "usage: zeptool convert IN OUT [--palette FILE] [--nearest]\n"
    "       zeptool convert IN... --to FORMAT -o DIR [--jobs N] [--palette FILE] [--nearest]\n"
    "\n"
    "Converts a picture between BLK, PAK, PCX, CEL, BMP, LBM (IFF) and PNG (and\n"
    "reads a GIF's first frame).  IN is read as what its content is, warning of\n"
    "an extension that says otherwise; OUT's format is its extension's.  Colour\n"
    "indices and the palette order are kept exactly.  PNG is written 8-bit palettised with all 256 entries.\n"
    "An RGB or RGBA PNG is brought to the palette: alpha under 128 becomes\n"
    "index 0, every other colour must be one of the palette's.  LBM and IFF are\n"
    "written as PBM.\n"
    "\n"
    "  --palette FILE  the palette of the picture, in any palette form zeptool\n"
    "                  reads (see zeptool palette --help): BLK and PAK carry none\n"
    "                  and otherwise get the editor's palette; for other inputs\n"
    "                  it replaces the file's palette (the indices stay)\n"
    "  --nearest       give colours of a truecolour PNG that the palette lacks\n"
    "                  its nearest colour instead of refusing the picture\n"
    "  --to FORMAT     convert every IN to this format (an extension: png, pcx,\n"
    "  -o DIR          ...) as DIR/STEM.FORMAT, DIR made when missing\n"
    "  --jobs N        worker threads for --to (default: one a core)\n";

static const char export_usage[] =
    "usage: zeptool export SET.spr DIR [--slots A-B] [--name-format PATTERN] [--palette A.pal,...|--index-map]\n"
    "       zeptool export SET.spr SHEET.png --sheet [--data-format hash|array|zep]\n"
    "                      [--columns N] [--padding P] [--margin M] [--cell WxH] [--keep-slots]\n"
    "                      [--ani A.ani[,B.ani...] [--unit MS]] [--tsx FILE.tsx] [--slots A-B]\n"
    "       zeptool export SET.spr OUT.aseprite [--ani A.ani[,B.ani...] [--unit MS]] [--slots A-B]\n"
    "\n"
    "Writes each occupied slot of a sprite set as DIR/NNNN.png (the slot number\n"
    "in four digits; DIR is made when missing), or all of them on one sheet with\n"
    "SHEET.json beside it giving each sprite's rectangle.  The PNGs are 8-bit\n"
    "palettised with the set's palette in order; colour 0 is transparent.\n"
    "\n"
    "  --slots A-B        only slots A to B (or the one slot A); default 0-2000\n"
    "  --palette LIST     write it all once for each palette of LIST (any palette\n"
    "                     form), the indices untouched: DIR/NAME/... or\n"
    "                     OUT-NAME.png, NAME the palette file's name\n"
    "  --index-map        write the indices as grey levels (a greyscale PNG) for\n"
    "                     shaders that look colours up in a palette strip\n"
    "  --name-format PAT  file names: PAT with %d, or %0Nd for N digits, as the\n"
    "                     slot number (default %04d.png); the extension picks\n"
    "                     the picture format\n"
    "  --sheet            one sheet instead of one file per slot\n"
    "  --data-format F    the JSON: hash (frames keyed by slot number, the\n"
    "                     default), array (a list of frames), or zep (the\n"
    "                     earlier \"sprites\" list)\n"
    "  --columns N        sheet cells per row (default 16)\n"
    "  --padding P        transparent pixels between sheet cells (default 0)\n"
    "  --margin M         transparent pixels around the sheet (default 0)\n"
    "  --cell WxH         cells of this size instead of the largest sprite's\n"
    "  --keep-slots       keep empty slots as blank cells, so that cell n holds\n"
    "                     slot A+n\n"
    "  --ani LISTS        frames of these animation lists in order, keyed 0, 1,\n"
    "                     ...; each list is an animation tag named by its file\n"
    "  --unit MS          milliseconds per delay unit of the lists (default 10)\n"
    "  --tsx FILE.tsx     also write a tileset of the sheet's grid for a tile\n"
    "                     map editor, each list playing on its first tile\n"
    "\n"
    "An .aseprite (or .ase) file is written indexed with the set's palette:\n"
    "a frame for each slot (100 ms each), or with --ani for each frame of the\n"
    "lists, each list a tag; a slot shown again is a linked cel.\n";

static const char import_usage[] =
    "usage: zeptool import OUT.spr PNG... [--first N] [--palette FILE] [--nearest]\n"
    "       zeptool import OUT.spr --sheet SHEET.png [--cell WxH [--spacing S] [--offset X,Y]]\n"
    "                      [--first N] [--palette FILE] [--nearest]\n"
    "       zeptool import OUT.spr IN.aseprite|IN.gif [--first N] [--unit MS] [--crop]\n"
    "                      [--palette FILE] [--nearest]\n"
    "\n"
    "Builds a sprite set from palettised PNGs (or pictures of any format the\n"
    "tool reads, known by their content).  Each PNG lands in the slot its\n"
    "file name gives (0042.png in slot 42) or, with --first, in consecutive slots\n"
    "from N in the order given.  A sheet is cut by the SHEET.json beside it, in\n"
    "any of the forms export writes or the common atlas forms other programs\n"
    "write, or, with --cell, into a grid of W x H cells read row by row into\n"
    "slots from --first (default 0); cells of colour 0 only stay empty.\n"
    "The set's palette is the first PNG's, or --palette.  A PNG whose palette\n"
    "differs from the set's is remapped to it by nearest colour.  An RGB or\n"
    "RGBA PNG is brought to the set's palette (the editor's when none is given\n"
    "yet): alpha under 128 becomes index 0, every other colour must be one of\n"
    "the palette's 1-255.\n"
    "\n"
    "  --first N      number the pictures, or the atlas's frames, from slot N\n"
    "  --palette FILE the set's palette, in any palette form zeptool reads\n"
    "  --nearest      give truecolour pixels the palette lacks its nearest colour\n"
    "  --spacing S    pixels between grid cells (default 0)\n"
    "  --offset X,Y   top-left corner of the first grid cell (default 0,0)\n"
    "\n"
    "An .aseprite file or an animated GIF (known by its content) gives a slot\n"
    "for each frame as it shows (layers flattened; GIF frames composed), and\n"
    "its animations as lists beside OUT.spr: a list for each tag, or one named\n"
    "after the file holding every frame.  Frames keep the slots an exported\n"
    ".aseprite file records; others fill slots from --first (default 0).\n"
    "\n"
    "  --unit MS      milliseconds per delay unit of the lists written (default 10)\n"
    "  --crop         cut frames larger than 64x64 to the part that has pixels\n"
    "                 (at most 64x64) instead of refusing them\n";

static const char remap_usage[] =
    "usage: zeptool remap SET.spr NEW.pal OUT.spr\n"
    "\n"
    "Remaps every sprite of a set to a new palette by nearest colour, as the\n"
    "editor does, and stores the new palette in OUT.spr (which may be SET.spr).\n";

static const char gif_usage[] =
    "usage: zeptool gif SET.spr SEQ.ani OUT.gif [--unit MS] [--min-delay N] [--loop N] [--scale N]\n"
    "\n"
    "Writes the animation list SEQ.ani as an animated GIF of the set's sprites:\n"
    "sequence slot 0 when it holds a sprite, then slots 1, 2, ... up to the\n"
    "first that holds -1.  Each frame is as large as the largest sprite, its\n"
    "sprite at the top left, colour 0 transparent.  Frames shorter than 2\n"
    "hundredths of a second, which browsers and players slow to a tenth, are\n"
    "warned of.\n"
    "\n"
    "  --unit MS       milliseconds per delay unit (default 10); GIF delays are\n"
    "                  rounded to hundredths of a second\n"
    "  --min-delay N   make shorter frames last N hundredths of a second\n"
    "  --loop N        the loop count players take, 0 for ever (default 0)\n"
    "  --scale N       every pixel drawn as an N x N square (default 1)\n";

static const char font_usage[] =
    "usage: zeptool font SET.spr OUT.wfn\n"
    "       zeptool font FONT.wfn OUT.png\n"
    "\n"
    "The first form turns slots 0-127 of a sprite set into a font file, as the\n"
    "editor's conversion does: slot n is character n, its non-zero pixels the\n"
    "glyph pixels, at most 64x64 from the top left.  The second draws a font's\n"
    "128 glyphs on a sheet of 16 x 8 cells: glyph pixels white (1), the rest of\n"
    "each glyph's box grey (2), the space around it black (0).\n";

static const char palette_usage[] =
    "usage: zeptool palette IN OUT [--format raw|jasc|gpl|act|hex|txt]\n"
    "       zeptool palette IN STRIP.png [--square]\n"
    "\n"
    "Converts a palette file.  IN may be the editor's raw .pal (768 bytes of\n"
    "6-bit components), a JASC-PAL text .pal, a .gpl text palette (RGB or\n"
    "RGBA), an .act colour table (768 or 772 bytes), a .hex list of RRGGBB, a\n"
    ".txt list of AARRGGBB, or any picture with a palette.  OUT's form is its\n"
    "extension's (.pal raw, .gpl, .act, .hex, .txt) or --format's (jasc for\n"
    "a JASC-PAL .pal).  8-bit colours become 6-bit by dropping the low two\n"
    "bits (v >> 2), and zeptool says how many entries that changed; 6-bit\n"
    "components are written as c << 2 | c >> 4.\n"
    "\n"
    "  --format F     the form of OUT, whatever its extension\n"
    "\n"
    "A .png OUT is a palette strip: 256x1 pixels (16x16 with --square), pixel i\n"
    "of index i, the palette as the PNG's, for shaders and engines that take\n"
    "palettes as textures.\n"
    "\n"
    "  --square       the strip as 16x16, row by row\n";

static const char info_usage[] =
    "usage: zeptool info FILE... [--json]\n"
    "\n"
    "Says what each file is and holds: sprite sets (version, slots used, sizes,\n"
    "palette), pictures (format, size, palette), fonts (glyph sizes), data\n"
    "libraries (members and sizes), palettes of every form zeptool reads,\n"
    "GIFs and .aseprite files (size, frames, durations, tags), macros (record\n"
    "count) and animation lists\n"
    "(frames).  Fails when a file cannot be read or recognised.\n"
    "\n"
    "  --json         one JSON object a file instead, one a line, for scripts\n";

static const char lib_usage[] =
    "usage: zeptool lib create OUT FILE... [--password-file F] [--seed N]\n"
    "       zeptool lib list LIB [--json]\n"
    "       zeptool lib extract LIB NAME OUT [--password-file F]\n"
    "\n"
    "Builds, lists and unpacks data libraries.  Members are stored under their\n"
    "bare file names in upper case (at most 12 characters).  A password is read\n"
    "from the file given with --password-file (first line) or from the\n"
    "environment variable ZEPTOOL_PASSWORD, never from the command line.\n"
    "\n"
    "  --json         list prints a JSON object of the members, for scripts\n";

const char zt_version[] = "1.1";

const zt_command zt_commands[] = {
    {"convert", "convert pictures between BLK, PAK, PCX, CEL, BMP, LBM and PNG", convert_usage, zt_convert},
    {"export", "write the sprites of a set as PNGs, one PNG sheet or an .aseprite file", export_usage, zt_export},
    {"import", "build a sprite set from pictures, a sheet, an .aseprite file or a GIF", import_usage, zt_import},
    {"remap", "remap a sprite set to another palette", remap_usage, zt_remap},
    {"gif", "write an animation list as an animated GIF", gif_usage, zt_gif},
    {"font", "make a font from slots 0-127, or a sheet from a font", font_usage, zt_font},
    {"palette", "convert palettes among the editor's and other programs' forms", palette_usage, zt_palette_command},
    {"info", "describe files of the editor", info_usage, zt_info},
    {"lib", "build, list and unpack data libraries", lib_usage, zt_lib},
    {nullptr, nullptr, nullptr, nullptr},
};

// Formats a message and writes it with "zeptool: " before it and end after
// it, every byte a terminal would act on escaped: names and text from
// files reach these messages.
static void say(const char* prefix, const char* end, const char* fmt, va_list ap) {
    va_list again;
    va_copy(again, ap);
    const int n = vsnprintf(nullptr, 0, fmt, ap);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) vsnprintf(text.data(), text.size() + 1, fmt, again);
    va_end(again);
    fprintf(stderr, "zeptool: %s%s%s", prefix, zep_shown(text).c_str(), end);
}

int zt_fail(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    say("", "\n", fmt, ap);
    va_end(ap);
    return 1;
}

int zt_usage(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    say("", "\n(see zeptool COMMAND --help)\n", fmt, ap);
    va_end(ap);
    return 2;
}

void zt_note(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    say("", "\n", fmt, ap);
    va_end(ap);
}

std::string zt_json_shown(const std::string& dumped) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(dumped.size());
    for (size_t i = 0; i < dumped.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(dumped[i]);
        const unsigned char next = i + 1 < dumped.size() ? static_cast<unsigned char>(dumped[i + 1]) : 0;
        if (c == 0x7F) {
            out += "\\u007f";
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += "\\u00";
            out += hex[next >> 4];
            out += hex[next & 15];
            i++;
        } else {
            out += char(c);
        }
    }
    return out;
}

void zt_warn(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    say("warning: ", "\n", fmt, ap);
    va_end(ap);
}

static bool listed(const std::vector<const char*>& names, const std::string& name) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

int zt_parse(const zt_args& args, const std::vector<const char*>& valued, const std::vector<const char*>& flags,
             zt_options& out) {
    bool options = true;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        if (!options || a.size() < 3 || a.compare(0, 2, "--") != 0) {
            if (options && a == "--") options = false;
            else out.pos.push_back(a);
            continue;
        }
        std::string name = a.substr(2), value;
        size_t eq = name.find('=');
        bool inline_value = eq != std::string::npos;
        if (inline_value) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (listed(flags, name) && !inline_value) {
            out.flags[name] = true;
        } else if (listed(valued, name)) {
            if (!inline_value) {
                if (i + 1 >= args.size()) return zt_usage("--%s needs a value", name.c_str());
                value = args[++i];
            }
            if (out.values.count(name)) return zt_usage("--%s given twice", name.c_str());
            out.values[name] = value;
        } else {
            return zt_usage("unknown option %s", a.c_str());
        }
    }
    return 0;
}

bool zt_number(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
    if (text.empty() || text.size() > 18) return false;
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] >= '0' && text[i] <= '9') && !(i == 0 && text[i] == '-' && text.size() > 1)) return false;
    long long v = strtoll(text.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}
