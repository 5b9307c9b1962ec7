// Colour choice, the palette editor and its palette operations, the picture
// palette question and remapping the sprites.
#include "editor/sprcolor.h"
#include "editor/sprdialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/sprinput.h"
#include "editor/sprlayout.h"
#include "editor/sprpics.h"
#include "tests/editor/editor_fixture.h"
#include "toolkit/formats/wsave.h"
#include "toolkit/wpal.h"

namespace {

using bytes = std::vector<unsigned char>;

std::string click(int x, int y, const char* b = "left") {
    return "click " + std::to_string(x) + " " + std::to_string(y) + " " + b + "\n";
}
// The middle of the area of the palette editor's control of that name, or
// of a knob moved to value v.
hitarea controlarea(const char* name) { return COLOUR_CONTROLS[controlindex(COLOUR_CONTROLS, name)].hit; }
hitarea knobarea(const char* name, int v) { return knobat(COLOUR_CONTROLS[controlindex(COLOUR_CONTROLS, name)], v).hit; }
std::string at(const char* how, hitarea a) {
    return std::string(how) + " " + std::to_string(midx(a.r)) + " " + std::to_string(midy(a.r)) + "\n";
}
std::string press(const char* name) { return at("click", controlarea(name)); }
// Buttons of the palette editor.
const char* const CHANNELS[] = {"red", "green", "blue"};
std::string minus(int ch) { return press((std::string(CHANNELS[ch - 1]) + " -").c_str()); }
std::string plus(int ch) { return press((std::string(CHANNELS[ch - 1]) + " +").c_str()); }
const std::string set = press("set"), copy = press("copy"), blend = press("blend"), load = press("load"),
                  save = press("save"), done = press("exit");

class Colour : public EditorTest {
protected:
    zep_temp_dir dir;
    char oldcwd[4096] = {};
    void SetUp() override {
        EditorTest::SetUp();
        for (int i = 0; i < 256; i++) wsetrgb(uint8_t(i), int16_t(i % 64), int16_t((i / 4) % 64), int16_t(63 - i % 64), palette);
        wsetpalette(0, 255, palette);
        coloroff = 0;
    }
    // The file selector works in the current directory.
    Colour() {
        if (!getcwd(oldcwd, sizeof oldcwd) || chdir(dir.path.c_str()) != 0) ADD_FAILURE() << "no working directory";
    }
    ~Colour() override {
        if (chdir(oldcwd) != 0) ADD_FAILURE() << "could not return to " << oldcwd;
        coloroff = 0;
    }
    static void input(const std::string& script) {
        zep_test_headless(script);
        minit();
        mon();
    }
    static bytes pal() { return bytes(palette, palette + 768); }
    static bytes shown() { return bytes(zep_display_palette, zep_display_palette + 768); }
    static std::string swatch(int k, const char* b = "left") {
        return "click " + std::to_string(3 + 3 * (k % 32)) + " " + std::to_string(134 + 4 * (k / 32)) + " " + b + "\n";
    }
    // Runs the palette editor on colour c with the script.
    static void editor(uint8_t c, const std::string& script) {
        input(script + done);
        drawc = c;
        editcol();
    }
    static int rgb(int entry, int ch) { return palette[entry * 3 + ch]; }
};

TEST_F(Colour, BlendRunsFromOneEntryToTheOtherInSinglePrecisionSteps) {
    wsetrgb(0, 0, 0, 0, palette);
    wsetrgb(10, 63, 63, 63, palette);
    const int expected[] = {0, 5, 11, 17, 22, 28, 34, 40, 45, 51, 63};
    for (int order = 0; order < 2; order++) {
        for (int k = 1; k < 10; k++) wsetrgb(uint8_t(k), 9, 9, 9, palette);
        if (order)
            blendcol(10, 0);
        else
            blendcol(0, 10);
        for (int k = 0; k <= 10; k++)
            for (int ch = 0; ch < 3; ch++) EXPECT_EQ(rgb(k, ch), expected[k]) << "entry " << k << " order " << order;
        EXPECT_EQ(shown(), pal());
    }
    // Falling channels step down the same way; entries beyond the ends keep their colours.
    wsetrgb(20, 63, 0, 40, palette);
    wsetrgb(24, 0, 63, 40, palette);
    const bytes outside(palette + 25 * 3, palette + 768);
    blendcol(24, 20);
    const int down[] = {63, 50, 37, 25, 0}, up[] = {0, 12, 25, 37, 63};
    for (int k = 0; k <= 4; k++) {
        EXPECT_EQ(rgb(20 + k, 0), down[k]);
        EXPECT_EQ(rgb(20 + k, 1), up[k]);
        EXPECT_EQ(rgb(20 + k, 2), 40);
    }
    EXPECT_EQ(bytes(palette + 25 * 3, palette + 768), outside);
    // Neighbours and an entry with itself have nothing between them.
    const bytes before = pal();
    blendcol(30, 31);
    blendcol(31, 30);
    blendcol(40, 40);
    copycol(50, 50);
    EXPECT_EQ(pal(), before);
    copycol(7, 200);
    EXPECT_EQ(rgb(200, 0), rgb(7, 0));
    EXPECT_EQ(rgb(200, 1), rgb(7, 1));
    EXPECT_EQ(rgb(200, 2), rgb(7, 2));
    EXPECT_EQ(shown(), pal());
}

TEST_F(Colour, ChoosingInTheGridAndOnTheScreen) {
    struct choice {
        std::string script;
        int16_t x, result;
    } const cases[] = {
        {swatch(37), 42, 37},
        {"move 20 150\nframes 2\n" + swatch(255), 42, 255},
        {swatch(37, "right"), 42, -1},
        // The screen form reads the pixel under the pointer.
        {click(236 + 5, 2 + 6), -3, 99},
        {click(236 + 5, 2 + 6, "right"), -3, -1},
    };
    for (const choice& c : cases) {
        SetUp();
        doc_set(5, 6, 99);
        paintview([](int x, int y) { return doc_at(x, y); });
        input(c.script);
        EXPECT_EQ(choosecolor(c.x, 80), c.result) << c.script;
        EXPECT_EQ(in_color_box, 0);
        if (c.x > 0 && c.result >= 0) {
            EXPECT_EQ(pixel(20, 2), c.result);
            EXPECT_EQ(pixel(108, 14), c.result);
        }
        if (c.x < 0) {
            EXPECT_EQ(pixel(135 + 12 * 2, 105), 99) << "extra box 2 shows the pixel";
            EXPECT_EQ(col2, 0) << "the right colour is only borrowed for the preview";
        }
        TearDown();
    }
    SetUp();
}

TEST_F(Colour, ThePickToolTakesTheCellUnderThePointer) {
    sx = 5, sy = 5, rx = 20, ry = 20;  // 16x16 region, cells of 8
    drawsprite();
    doc_set((4 + 3), (4 + 2), 0);
    doc_set((4 + 1), (4 + 1), 123);
    col = 9, col2 = 9;
    pbut = 1;
    which(3 * 8, 2 * 8);
    EXPECT_EQ(col, 0);
    pbut = 2;
    which(1 * 8 + 7, 1 * 8);
    EXPECT_EQ(col2, 123);
    EXPECT_EQ(pixel(3, 173), 0);
    EXPECT_EQ(pixel(84, 173), 123);
}

TEST_F(Colour, SlidersStepWithinTheirLimits) {
    wsetrgb(40, 1, 62, 30, palette);
    editor(40, minus(1) + minus(1) + minus(1) + plus(2) + plus(2) + plus(3) +
                   // The green knob dragged far to the left, the blue one far right.
                   at("move", knobarea("green knob", 63)) + "press left\nframes 1\nmove 0 28\nframes 1\nrelease left\nframes 1\n" +
                   at("move", knobarea("blue knob", 31)) + "press left\nframes 1\nmove 300 38\nframes 1\nrelease left\nframes 1\n");
    EXPECT_EQ(rgb(40, 0), 0);
    EXPECT_EQ(rgb(40, 1), 0);
    EXPECT_EQ(rgb(40, 2), 63);
    EXPECT_EQ(shown(), pal());
    EXPECT_EQ(val[2], 0);
}

TEST_F(Colour, HoldingTheRightButtonOnAnArrowStepsEverFaster) {
    auto held = [&](int ms) {
        SetUp();
        wsetrgb(40, 0, 0, 0, palette);
        editor(40, at("move", controlarea("green +")) + "press right\nwait " + std::to_string(ms) + "\nrelease right\nframes 1\n");
        int v = rgb(40, 1);
        TearDown();
        return v;
    };
    // Each step also waits for the display (hiding and showing the pointer),
    // so the speed-up shows over whole seconds.
    const int first = held(1000), two = held(2000), three = held(3000), long_ = held(4000);
    EXPECT_GE(first, 10);
    EXPECT_GT(three - two, first) << "the third second steps further than the first";
    EXPECT_EQ(long_, 63) << "and the value stops at 63";
    SetUp();
}

TEST_F(Colour, SetBlendAndCopyChooseTheirColoursInTheGrid) {
    // Set chooses colour 70; the red arrow then edits it.
    wsetrgb(70, 10, 10, 10, palette);
    editor(5, set + swatch(70) + plus(1));
    EXPECT_EQ(rgb(70, 0), 11);
    // Copy 3 to 90, then the arrows edit 90.
    editor(5, copy + swatch(3) + swatch(90) + minus(3));
    EXPECT_EQ(rgb(90, 0), rgb(3, 0));
    EXPECT_EQ(rgb(90, 1), rgb(3, 1));
    EXPECT_EQ(rgb(90, 2), rgb(3, 2) - 1);
    // Blend 100..104 chosen from the top down.
    wsetrgb(100, 0, 0, 0, palette);
    wsetrgb(104, 40, 20, 60, palette);
    editor(5, blend + swatch(104) + swatch(100));
    EXPECT_EQ(rgb(102, 0), 16);
    EXPECT_EQ(rgb(102, 1), 8);
    EXPECT_EQ(rgb(102, 2), 24);
    // A choice ended with the right button leaves everything as it was.
    const bytes before = pal();
    editor(5, copy + swatch(3) + swatch(91, "right") + blend + swatch(7, "right") + set + swatch(9, "right") + plus(1));
    bytes after = before;
    after[5 * 3] = uint8_t(before[5 * 3] + 1);  // still editing colour 5
    EXPECT_EQ(pal(), after);
}

TEST_F(Colour, PaletteFilesAreSavedAndLoadedWithTheColourLock) {
    editor(5, save + "type out.pal\nkey enter\n");
    EXPECT_EQ(zep_test_read(dir.file("out.pal")), pal());

    bytes file(768);
    for (int i = 0; i < 768; i++) file[size_t(i)] = uint8_t((i * 7) % 64);
    zep_test_write(dir.file("in.pal"), file);
    for (int16_t lock : {0, 1}) {
        coloroff = lock;
        editor(5, load + "type in.pal\nkey enter\n");
        bytes want = file;
        if (!lock)
            imposeinterfacegreys(want.data());
        EXPECT_EQ(pal(), want) << "lock " << lock;
        EXPECT_EQ(shown(), want);
    }
    // A name that cannot be read leaves the palette as it was.
    const bytes before = pal();
    editor(5, load + "type nothere.pal\nkey enter\n");
    EXPECT_EQ(pal(), before);
    // A failed write keeps the old file, and the editor goes on.
    const bytes saved = zep_test_read(dir.file("out.pal"));
    zep_savefile_fail_write = 1;
    editor(5, plus(1) + save + "type out.pal\nkey enter\n");
    zep_savefile_fail_write = 0;
    EXPECT_NE(pal(), saved);
    EXPECT_EQ(zep_test_read(dir.file("out.pal")), saved);
}

TEST_F(Colour, ThePicturePaletteQuestion) {
    for (int i = 0; i < 768; i++) palr[i] = uint8_t(63 - i % 64);
    // "Use Palette": the picture's palette with the interface colours imposed.
    input(at("click", {REMAP_CONTROLS[0].face, edges::out}));
    askremap();
    bytes want(palr, palr + 768);
    imposeinterfacegreys(want.data());
    want[3] = want[4] = want[5] = 63;
    EXPECT_EQ(pal(), want);
    EXPECT_EQ(shown(), want);

    // "Remap PIC": the page now shows the picture in the editor's colours.
    SetUp();
    coloroff = 1;
    memset(clipboard + 4, 0, 64000);
    for (int i = 0; i < 256; i++) clipboard[4 + i] = uint8_t(i);
    for (int i = 0; i < 256; i++) wsetrgb(uint8_t(i), int16_t(i % 64), 0, 0, palr);
    for (int i = 0; i < 256; i++) wsetrgb(uint8_t(i), 0, 0, 0, palette);
    wsetrgb(77, 40, 0, 0, palette);
    const bytes editorpal = pal();
    const std::vector<uint8_t> screen(zep_screen, zep_screen + 64000);
    input(click(60, 40) + at("click", {REMAP_CONTROLS[1].face, edges::out}));  // below both buttons first: nothing
    askremap();
    EXPECT_EQ(pal(), editorpal);
    EXPECT_EQ(clipboard[4 + 40], 77);
    EXPECT_EQ(clipboard[4 + 2], 0);
    EXPECT_EQ(clipboard[4 + 1000], 0);
    EXPECT_EQ(std::vector<uint8_t>(zep_screen + 140 * 320, zep_screen + 64000),
              std::vector<uint8_t>(screen.begin() + 140 * 320, screen.end()))
        << "the editor screen is back outside the question's panel";
}

TEST_F(Colour, RemappingTheSpritesUsesTheNewPalette) {
    for (int i = 0; i < 256; i++) wsetrgb(uint8_t(i), int16_t(i % 64), 0, 0, palette);
    bytes file(768, 0);
    file[9 * 3] = 20;
    file[200 * 3] = 50;
    zep_test_write(dir.file("new.pal"), file);
    sprites[2] = wallocblock(2, 1);
    sprites[2][4] = 20, sprites[2][5] = 49;
    sprites[1500] = wallocblock(1, 1);
    sprites[1500][4] = 84;  // red 20
    doc_set(0, 0, 20);
    input("type new.pal\nkey enter\n");
    remap_sprites();
    EXPECT_EQ(sprites[2][4], 9);
    EXPECT_EQ(sprites[2][5], 200);
    EXPECT_EQ(sprites[1500][4], 9);
    EXPECT_EQ(doc_at(0, 0), 20) << "the edit area keeps its pixel values";
    for (int i = 0; i < 2001; i++)
        if (i != 2 && i != 1500) {
            ASSERT_EQ(sprites[i], nullptr);
        }
    EXPECT_EQ(pal(), file) << "no interface colours are imposed";
    EXPECT_EQ(shown(), file);
    // Cancelled, or a file that cannot be read: nothing changes.
    input("click 130 166\n");  // CANCEL of the file selector
    remap_sprites();
    input("type gone.pal\nkey enter\n");
    remap_sprites();
    EXPECT_EQ(pal(), file);
    EXPECT_EQ(sprites[2][4], 9);
}

}  // namespace
