// Building blocks for scripts that drive the real editor through its screen.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/shots.h"

namespace edscript {

using bytes = std::vector<unsigned char>;

// Centre of tool button k (column), r (row) of the shown bank.
inline std::string tool(int number) {
    int n = number % 30, k = n % 6, r = n / 6;
    return "click " + std::to_string(140 + 15 * k) + " " + std::to_string(12 + 20 * r) + "\n";
}
inline std::string cell(int x, int y, int magn = 2) {  // a cell of the magnified grid
    return "click " + std::to_string(2 + x * magn) + " " + std::to_string(2 + y * magn) + "\n";
}
inline std::string colour(int c) {  // a swatch of the palette grid, left button
    return "click " + std::to_string(3 + 3 * (c % 32)) + " " + std::to_string(134 + 4 * (c / 32)) + "\n";
}
const std::string store = "click 171 124\n";
const std::string fetch = "click 144 124\n";
const std::string nextslot = "click 310 124\n";
const std::string ok = "click 100 104\n";
const std::string cancel = "click 220 104\n";
const std::string quit = tool(28) + ok;
// Types into a number field after clearing what it shows.
inline std::string field(int x, int y, const std::string& text) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\nkey delete\nkey delete\nkey delete\nkey delete\n" +
           "type " + text + "\nkey enter\n";
}
inline std::string slot(int n) { return field(298, 104, std::to_string(n)); }
inline std::string width(const std::string& t) { return field(298, 88, t); }
// Load and save through the file selector by typing the name.
inline std::string load(const std::string& name) { return tool(26) + "type " + name + "\nkey enter\n"; }
inline std::string save(const std::string& name) { return tool(27) + "type " + name + "\nkey enter\n"; }

// A configuration with the colour lock off, sound and backups on.
inline void configure(const std::string& dir, bytes cfg = {0, 0, 1, 0, 1, 0}) {
    zep_test_write(dir + "/tilepad.cfg", cfg);
}

// A sprite set: slot -> (width, height, pixels).
struct sprite {
    int w, h;
    bytes pixels;
};
using set = std::vector<std::pair<int, sprite>>;

// The sprite file for a set, built from the format's description.
inline bytes spritefile(const bytes& pal, const set& s) {
    bytes f;
    auto u16 = [&](unsigned v) { f.push_back(uint8_t(v)); f.push_back(uint8_t(v >> 8)); };
    int last = -1;
    for (auto& e : s) last = e.first > last ? e.first : last;
    if (last < 0) last = 2000;
    u16(4);
    for (char c : std::string(" Sprite File ")) f.push_back(uint8_t(c));
    f.insert(f.end(), pal.begin(), pal.end());
    u16(unsigned(last));
    for (int n = 0; n <= last; n++) {
        const sprite* sp = nullptr;
        for (auto& e : s) if (e.first == n) sp = &e.second;
        if (!sp) { u16(0); continue; }
        u16(1);
        u16(unsigned(sp->w));
        u16(unsigned(sp->h));
        f.insert(f.end(), sp->pixels.begin(), sp->pixels.end());
    }
    return f;
}

// A test in a fresh directory holding the staged resources, a
// configuration, and the editor palette read back for building files.
class editor_dir_test : public ::testing::Test {
protected:
    zep_temp_dir dir;
    bytes pal;
    void SetUp() override {
        zep_test_stage_resources(dir.path);
        configure(dir.path);
        pal = zep_test_read(dir.file("default.pal"));
        ASSERT_EQ(pal.size(), 768u) << "resources not staged";
    }
};

}  // namespace edscript
