// Building blocks for scripts that drive the real editor through its screen.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "editor/sprlayout.h"
#include "tests/support/shots.h"

namespace edscript {

using bytes = std::vector<unsigned char>;

// A click at (x, y) with the given button.
inline std::string click(int x, int y, const std::string& button = "left") {
    return "click " + std::to_string(x) + " " + std::to_string(y) + " " + button + "\n";
}
// A click in the middle of a rectangle or an area of the main screen.
inline std::string click(rect r, const std::string& button = "left") { return click(midx(r), midy(r), button); }
inline std::string click(hitarea a, const std::string& button = "left") { return click(a.r, button); }
// The hit area of the control of that name in a panel's table.
template <int N>
inline hitarea hitof(const control (&controls)[N], const char* name) {
    const int i = controlindex(controls, name);
    EXPECT_GE(i, 0) << "no control named " << name;
    return controls[i < 0 ? 0 : i].hit;
}
// A click on the control of that name in a panel's table.
template <int N>
inline std::string click(const control (&controls)[N], const char* name, const std::string& button = "left") {
    return click(hitof(controls, name), button);
}
// Moves to the middle of an area and holds the button for n frames.
inline std::string hold(hitarea a, const std::string& button, long frames) {
    return "move " + std::to_string(midx(a.r)) + " " + std::to_string(midy(a.r)) + "\npress " + button +
           "\nframes " + std::to_string(frames) + "\nrelease " + button + "\nframes 2\n";
}

// Moves the pointer to (x, y), or to the middle of an area, without a click.
inline std::string moveto(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
inline std::string moveto(hitarea a) { return moveto(midx(a.r), midy(a.r)); }

// The button of tool number in the shown bank.
inline std::string tool(int number, const std::string& button = "left") {
    return click(toolhit(toolcolumn(number), toolrow(number)), button);
}
// Screen point of cell (x, y) of the magnified grid, its top-left pixel.
inline int cellx(int x, int magn = 2) { return GRID_X + x * magn; }
inline int celly(int y, int magn = 2) { return GRID_Y + y * magn; }
inline std::string cellat(int x, int y, int magn = 2) { return std::to_string(cellx(x, magn)) + " " + std::to_string(celly(y, magn)); }
inline std::string cell(int x, int y, int magn = 2, const std::string& button = "left") {
    return click(cellx(x, magn), celly(y, magn), button);
}
// A swatch of the palette grid.
inline std::string colour(int c, const std::string& button = "left") {
    return click(swatch(c % PALETTE_COLUMNS, c / PALETTE_COLUMNS), button);
}
// The view pixel of region column x and row y (counted from 1).
inline std::string view(int x, int y, const std::string& button = "left") {
    return click(VIEW_X - 1 + x, VIEW_Y - 1 + y, button);
}
inline std::string extrabox(int i, const std::string& button = "left") { return click(extraframe(i), button); }
const std::string store = click(STORE_AREA);
const std::string fetch = click(FETCH_AREA);
const std::string nextslot = click(NEXT_AREA);
const std::string swapcolours = click(SWAP_AREA);
const std::string corner1 = click(CORNER1_AREA);
const std::string corner2 = click(CORNER2_AREA);
const std::string help = click(HELP_BUTTON_AREA);
// The answers to a question.
const std::string ok = click(QUESTION_CONTROLS, "ok");
const std::string cancel = click(QUESTION_CONTROLS, "cancel");
const std::string quit = tool(TOOL_QUIT) + ok;
// Types into a number field after clearing what it shows.
inline std::string field(hitarea f, const std::string& text) {
    return click(f) + "key delete\nkey delete\nkey delete\nkey delete\n" +
           "type " + text + "\nkey enter\n";
}
inline std::string slot(int n) { return field(SLOT_FIELD, std::to_string(n)); }
inline std::string width(const std::string& t) { return field(WIDTH_FIELD, t); }
// Load and save through the file selector by typing the name.
inline std::string load(const std::string& name) { return tool(TOOL_LOAD) + "type " + name + "\nkey enter\n"; }
inline std::string save(const std::string& name) { return tool(TOOL_SAVE) + "type " + name + "\nkey enter\n"; }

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
