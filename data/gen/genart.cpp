// Reading the text sources: lines, the legend and pixel drawings.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data/gen/gen.h"

int gen_error(const std::string& file, int line, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    if (line > 0)
        fprintf(stderr, "zepgen: %s:%d: ", file.c_str(), line);
    else
        fprintf(stderr, "zepgen: %s: ", file.c_str());
    vfprintf(stderr, format, ap);
    fputc('\n', stderr);
    va_end(ap);
    return 0;
}

bool gen_readlines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path);
    if (!in) return gen_error(path, 0, "cannot read the file");
    std::string s;
    while (std::getline(in, s)) {
        // Files with CRLF endings keep a carriage return after getline; left in, it would widen
        // each drawing row by one character.
        if (!s.empty() && s.back() == '\r') s.pop_back();
        lines.push_back(s);
    }
    return true;
}

// Splits off the first word; rest gets what follows it, trailing spaces included. With nothing
// after the word, rest is left as it was, so the caller passes in an empty string.
static std::string firstword(const std::string& s, std::string* rest = nullptr) {
    std::istringstream in(s);
    std::string w;
    in >> w;
    if (rest) {
        std::getline(in >> std::ws, *rest);
    }
    return w;
}

static bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// One cursor, i, walks the lines, and each legend or drawing moves it past its own block.
// Characters are translated as the rows are read, so a legend must come before the drawings that
// use it. Several legends add up, a later entry replacing an earlier one for the drawings below
// it. On failure art may be partly filled.
bool gen_readart(const std::string& path, const std::vector<std::string>& keywords, gen_art& art) {
    std::vector<std::string> lines;
    if (!gen_readlines(path, lines)) return false;
    art.path = path;
    size_t i = 0;
    while (i < lines.size()) {
        const std::string& s = lines[i];
        const int lineno = int(i) + 1;
        if (blank(s) || s[0] == '#') {
            i++;
            continue;
        }
        std::string rest;
        std::string word = firstword(s, &rest);
        if (word == "legend") {
            for (i++; i < lines.size() && firstword(lines[i]) != "end"; i++) {
                // A line starting with '#' is a comment, so to define the character '#' itself the
                // line needs a space in front, as in " # 5".
                if (blank(lines[i]) || lines[i][0] == '#') continue;
                std::istringstream in(lines[i]);
                std::string ch;
                long index = -1;
                in >> ch >> index;
                if (ch.size() != 1 || index < 0 || index > 255)
                    return gen_error(path, int(i) + 1, "a legend line is a character and an index 0-255");
                art.legend[ch[0]] = uint8_t(index);
            }
            if (i == lines.size()) return gen_error(path, lineno, "the legend has no \"end\"");
            i++;
            continue;
        }
        bool known = false;
        for (const std::string& k : keywords) known = known || k == word;
        if (!known) return gen_error(path, lineno, "unexpected line: %s", s.c_str());
        gen_picture pic;
        pic.name = rest;
        pic.line = lineno;
        // Only a blank line or the end of the file closes a drawing; a row starting with '#' is
        // pixels here, not a comment.
        for (i++; i < lines.size() && !blank(lines[i]); i++) {
            const std::string& row = lines[i];
            // The first row sets the width that the others must match, trailing spaces included.
            if (pic.height == 0) pic.width = int32_t(row.size());
            if (int32_t(row.size()) != pic.width)
                return gen_error(path, int(i) + 1, "row is %zu wide, the drawing's first row %d", row.size(),
                                 pic.width);
            for (char c : row) {
                auto it = art.legend.find(c);
                if (it == art.legend.end())
                    return gen_error(path, int(i) + 1, "character '%c' is not in the legend", c);
                pic.pixels.push_back(it->second);
            }
            pic.height++;
        }
        if (pic.height == 0) return gen_error(path, lineno, "drawing without rows");
        art.drawings[word].push_back(pic);
    }
    return true;
}
