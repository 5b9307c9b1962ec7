// The high-contrast display mode through the real editor: the interface is
// shown in colours that stand out from each other, and not one byte the
// editor holds, saves or remaps with changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/e2e/editor_script.h"
#include "tests/refscreens/refpng.h"

namespace {

using namespace edscript;

const std::vector<std::string> HIGH_CONTRAST = {"--high-contrast"};

// A 6-bit component as the display shows it.
uint8_t widened(uint8_t c) { return uint8_t((c << 2) | (c >> 4)); }

// The contrast ratio of two entries of a shown (8-bit) palette: relative
// luminances L1 >= L2 give (L1 + 0.05) / (L2 + 0.05).
double contrast(const std::array<uint8_t, 768>& pal, int a, int b) {
    auto luminance = [&](int i) {
        const double weight[3] = {0.2126, 0.7152, 0.0722};
        double l = 0;
        for (int c = 0; c < 3; c++) {
            const double v = pal[size_t(i * 3 + c)] / 255.0;
            l += weight[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return l;
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class DisplayModeRun : public editor_dir_test {
protected:
    zep_run_result run(const std::string& script, const std::vector<std::string>& args) {
        return zep_test_run_editor(dir.path, script, false, args);
    }
    // The screen the script leads to, as the display shows it.
    ref_picture shown(const std::string& script, const std::vector<std::string>& args) {
        const std::string file = dir.file("shown.png");
        std::remove(file.c_str());
        const zep_run_result r = run(script + "frames 3\nshot " + file + "\n", args);
        EXPECT_EQ(r.status, 3) << r.errors;
        ref_picture p;
        std::string why;
        EXPECT_TRUE(ref_read_png(file, p, why)) << why;
        return p;
    }
};

// A set whose palette has colours of its own in 252-255 is loaded, drawn in,
// saved, and its palette saved from the palette editor; the same session
// with the mode writes the same bytes.  With the lock off the files carry
// the interface greys in 253-255 and the set's own 252.
TEST_F(DisplayModeRun, SavedFilesAreTheSameWithAndWithoutTheMode) {
    bytes own = pal;
    for (int i = 252 * 3; i < 768; i++) own[size_t(i)] = uint8_t(i % 61 + 1);
    zep_test_write(dir.file("in.spr"), spritefile(own, {{0, {2, 2, {1, 2, 3, 4}}}}));
    const std::string session = load("in.spr") + colour(254) + cell(1, 1) + store + save("out.spr") +
                                click(PALETTE_EDIT_AREA) + "frames 3\n" + click(COLOUR_CONTROLS, "save") + "type edit.pal\nkey enter\n" +
                                click(60, 117) + quit;
    for (int lock : {0, 1}) {
        configure(dir.path, {uint8_t(lock), 0, 1, 0, 1, 0});
        bytes want = own;
        if (!lock) {
            const uint8_t greys[9] = {60, 60, 60, 45, 45, 45, 30, 30, 30};
            std::copy(greys, greys + 9, want.begin() + 253 * 3);
        }
        bytes files[2][2];
        for (int mode = 0; mode < 2; mode++) {
            std::remove(dir.file("out.spr").c_str());
            std::remove(dir.file("edit.pal").c_str());
            auto r = run(session, mode ? HIGH_CONTRAST : std::vector<std::string>{});
            ASSERT_EQ(r.status, 0) << "lock " << lock << ", mode " << mode << ": " << r.errors;
            files[mode][0] = zep_test_read(dir.file("out.spr"));
            files[mode][1] = zep_test_read(dir.file("edit.pal"));
            ASSERT_GT(files[mode][0].size(), 15u + 768) << "lock " << lock << ", mode " << mode;
            EXPECT_EQ(bytes(files[mode][0].begin() + 15, files[mode][0].begin() + 15 + 768), want)
                << "the set's palette, lock " << lock << ", mode " << mode;
            EXPECT_EQ(files[mode][1], want) << "the palette file, lock " << lock << ", mode " << mode;
        }
        EXPECT_EQ(files[1][0], files[0][0]) << "the set, lock " << lock;
        EXPECT_EQ(files[1][1], files[0][1]) << "the palette file, lock " << lock;
    }
}

// In the mode every text of the interface stands out from its background
// by at least 4.5:1 on the display; only 252-255 are shown differently, and
// with the colour lock on nothing is.
TEST_F(DisplayModeRun, TheModeShowsTheInterfaceWithContrast) {
    const struct {
        const char* what;
        int text, background;
    } pairs[] = {
        {"messages, help topics, setup labels, the selector's title and buttons: dark on the face", 255, 254},
        {"embossed titles and question texts: light on the face", 253, 254},
        {"white labels on raised buttons (the animate button, the font panel)", 1, 254},
        {"the help index", 252, 254},
        {"the file list's rows", 254, 253},
        {"the file list's highlighted row", 0, 253},
        {"the name typed in the file selector", 254, 0},
        {"numbers and labels of the editor screen", 1, 0},
    };
    const struct {
        const char* what;
        std::string script;
    } screens[] = {
        {"the editor screen", ""},
        {"the help index", help + help},
        {"the file selector", tool(TOOL_LOAD)},
    };
    for (const auto& s : screens) {
        const ref_picture normal = shown(s.script, {}), mode = shown(s.script, HIGH_CONTRAST);
        ASSERT_EQ(normal.indices, mode.indices) << s.what << ": the mode changes colours, not pixels";
        for (int i = 0; i < 768; i++) {
            const uint8_t held = widened(pal[size_t(i)]);
            EXPECT_EQ(normal.palette[size_t(i)], held) << s.what << ": without the mode, byte " << i;
            if (i < 252 * 3) EXPECT_EQ(mode.palette[size_t(i)], held) << s.what << ": in the mode, byte " << i;
        }
        for (const auto& p : pairs) {
            EXPECT_GE(contrast(mode.palette, p.text, p.background), 4.5)
                << s.what << ", " << p.what << ": " << p.text << " on " << p.background;
        }
    }
    // Below the mode, the palette's colours at 253-255 are the interface greys.
    EXPECT_LT(contrast(shown("", {}).palette, 253, 254), 4.5) << "the mode is needed at all";
    // The colour lock on: the mode shows the palette as it is.
    configure(dir.path, {1, 0, 1, 0, 1, 0});
    const ref_picture locked = shown("", HIGH_CONTRAST);
    for (int i = 0; i < 768; i++) EXPECT_EQ(locked.palette[size_t(i)], widened(pal[size_t(i)])) << "lock on, byte " << i;
}

}  // namespace
