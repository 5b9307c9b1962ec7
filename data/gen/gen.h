// zepgen: turns the text sources in data/ into the editor's resource files.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A drawing read from a source file: rows of palette indices.
struct gen_picture {
    std::string name;  // what follows the keyword on its first line
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // row by row
    int line = 0;                 // where it starts in its file
};

// A source file of drawings: a legend block ("legend" ... "end") and
// drawings that each start with "KEYWORD NAME..." and end at an empty line.
struct gen_art {
    std::string path;
    std::map<char, uint8_t> legend;
    std::map<std::string, std::vector<gen_picture>> drawings;  // by keyword
};

// Reports "zepgen: FILE:LINE: message" on standard error; returns 0 so that
// callers can write "return gen_error(...)".
int gen_error(const std::string& file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

bool gen_readlines(const std::string& path, std::vector<std::string>& lines);
// Reads a drawings file; keywords lists the words that start a drawing.
bool gen_readart(const std::string& path, const std::vector<std::string>& keywords, gen_art& art);

// The palette table: 768 six-bit components.
bool gen_palette(const std::string& path, uint8_t* pal);

// Each builds one resource file; 1 on success.
int gen_sprites(const std::string& icons, const std::string& palette, const std::string& out);
int gen_font(const std::string& font, const std::string& out);
int gen_title(const std::string& title, const std::string& icons, const std::string& palette, const std::string& out);
int gen_help(const std::string& help, const std::string& icons, const std::string& out);
int gen_pal(const std::string& palette, const std::string& out);
int gen_icon(const std::string& icons, const std::string& palette, const std::string& out);
